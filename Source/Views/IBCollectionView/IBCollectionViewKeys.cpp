/*
 * Turns key presses on the grid into selection, scrolling and panel changes. keyPressEvent sorts
 * the keys and passes plain arrows to navigateByArrowKey, which moves on from
 * m_lastKeyNavItemIndexSet, or from the first visible item when nothing is selected. The delegate
 * hears of the key afterwards, so it sees the grid with the change already made.
 */
#include "Views/IBCollectionView/IBCollectionViewKeys.h"

#include "Views/IBCollectionView/IBCollectionExtensionView.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"
#include "Views/IBCollectionView/IBCollectionViewSelection.h"
#include "Views/ZVListViewSupport.h"

#include <QKeyEvent>

IBCollectionViewKeys::IBCollectionViewKeys(IBCollectionView &view) : m_view(view) {}

void IBCollectionViewKeys::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Qt reports the Command key as ControlModifier on macOS, so this means Command there and Ctrl
    // elsewhere.
    const bool command = event->modifiers() & Qt::ControlModifier;
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    if (key == Qt::Key_Escape) {
        // Escape goes on to the enclosing widgets.
        m_view.QAbstractScrollArea::keyPressEvent(event);
    } else if (ZVListViewSupport::isContextMenuKey(event)) {
        event->accept();
        m_view.m_selection->showContextMenuForSelection();
    } else {
        // Keys that do nothing here are accepted too, so they do not travel on to the enclosing
        // widgets, and arrows do not trigger the scroll area's own scrolling.
        event->accept();
        if (command && key == Qt::Key_A)
            m_view.selectAll(&m_view);
        else if (m_view.m_selectionMode != 0 && !command && arrow)
            navigateByArrowKey(event);
    }
    if (IBCollectionViewDelegate *d = m_view.delegate())
        d->collectionViewDidKeyDownEvent(&m_view, event);
}

void IBCollectionViewKeys::navigateByArrowKey(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    IBCollectionViewDelegate *d = m_view.delegate();
    if (!m_view.m_selecteds.isEmpty()) {
        // Without an earlier key move, navigation starts from the first of the selected items.
        if (!m_view.m_lastKeyNavItemIndexSet)
            m_view.m_lastKeyNavItemIndexSet = m_view.selectedItemIndexSets().first();
        const IBSectionIndexSet start = *m_view.m_lastKeyNavItemIndexSet;
        IBSectionViewLayoutManager *m = m_view.layoutWithSectionIndex(start.sectionIndex());
        IBSectionIndexSet target = start;
        switch (event->key()) {
        case Qt::Key_Left:
            target = m->leftIndexSetOfIndexSetWithCollectionView(start, &m_view);
            break;
        case Qt::Key_Right:
            target = m->rightIndexSetOfIndexSetWithCollectionView(start, &m_view);
            break;
        case Qt::Key_Up:
            target = m->aboveIndexSetOfIndexSetWithCollectionView(start, &m_view);
            break;
        case Qt::Key_Down:
            target = m->belowIndexSetOfIndexSetWithCollectionView(start, &m_view);
            break;
        default:
            return;
        }
        if (shift) {
            // Shift only adds. If Right leads from item 5 to 6 and Left then leads back to 5, both
            // stay selected; 5 is already in the set, so it is not added twice and no change is
            // announced.
            if (!m_view.m_selectedSet.contains(target)) {
                m_view.m_selection->addSelectedIndex(target);
                m_view.m_selection->notifySelectionChanged();
            }
            m_view.refreshVisibleItems();
        } else {
            m_view.selectItemWithIndexSet(target);
            // An open panel follows the selection to the new item, or closes when the delegate
            // gives no height for it. A closed panel stays closed here.
            if (!m_view.m_isSectionViewMode && m_view.m_extensionContentView) {
                const double height = d ? d->collectionViewExpensionHeightIndexSet(&m_view, target).value_or(0) : 0;
                if (height > 0)
                    m_view.expandExtensionWithIndexSetWithHeight(target, height);
                else
                    m_view.collapseExtension();
            }
        }
        m_view.scrollToIndexSet(target);
        m_view.m_lastKeyNavItemIndexSet = target;
        return;
    }
    // The smallest index set is searched for, so the result does not depend on the order in which
    // the visible views are held. The arrow's direction plays no part in this first step.
    std::optional<IBSectionIndexSet> first;
    for (IBCollectionItemView *view : std::as_const(m_view.m_visibleItemViews))
        if (!first || view->indexSet() < *first)
            first = view->indexSet();
    if (!first)
        return;
    m_view.selectItemWithIndexSet(*first);
    m_view.scrollToIndexSet(*first);
    m_view.m_lastKeyNavItemIndexSet = *first;
    if (!m_view.m_isSectionViewMode) {
        double height = 0;
        // The delegate is asked only while nothing counts as expanded; otherwise the height stays
        // 0 and the panel is closed.
        if (!m_view.m_expanded && d) {
            if (const std::optional<double> answer = d->collectionViewExpensionHeightIndexSet(&m_view, *first)) {
                height = *answer;
                m_view.m_expanded = true;
            }
        }
        if (height > 0)
            m_view.expandExtensionWithIndexSetWithHeight(*first, height);
        else
            m_view.collapseExtension();
    }
}
