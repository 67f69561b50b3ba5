// The search field's caret: drawn by the field's editor one point wide in
// light grey where the cursor stands, hidden when a blink turns it off, and
// each draw or hide leaves a debug line in the log.
#include "Utils/ZVLogger.h"
#include "Views/ZVSearchField/ZVSearchField.h"
#include "Views/ZVSearchField/ZVSearchFieldEditor.h"

#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks the caret from two sides: the pixels found in rendered images, and the debug lines that
// drawing leaves in a log file. Some tests run a real field in an active window, where focus,
// cursor position and blinking decide what is drawn; others call the editor directly on a blank
// image. The logger settings and the shared editor are global, so a test that counts lines creates
// its log capture before anything draws. Pixel checks look only for this exact grey, in a narrow
// band around the expected place.
const QRgb kCaret = qRgb(0xb2, 0xb2, 0xb2);

struct LogCapture
{
    LogCapture()
    {
        ZVLogger::setFilenameAtFolderPath(QStringLiteral("caret.log"), dir.path());
        ZVLogger::setMinimumLogLevel(QStringLiteral("debug"));
    }
    // Reads the whole file again on each call, so two calls around an action show what it added.
    // It counts occurrences of the text, not lines.
    int count(const QString &needle) const
    {
        return QString::fromUtf8(testsupport::readFile(dir.filePath(QStringLiteral("caret.log")))).count(needle);
    }
    testsupport::TempDir dir;
};

// Columns of one row, within a few points of x, that hold the caret colour.
// The search is kept near the caret: the icons' and the text's soft edges
// pass through that grey too.
QList<int> caretColumns(const QImage &image, int y, int x = 10, int reach = 10)
{
    QList<int> columns;
    // The range is clipped to the image: x 10 and reach 10 in an image 20 wide give columns 0 to
    // 19. Masking with 0xffffff leaves the alpha byte out of the comparison.
    for (int c = std::max(0, x - reach); c <= std::min(image.width() - 1, x + reach); ++c)
        if ((image.pixel(c, y) & 0xffffff) == (kCaret & 0xffffff))
            columns.append(c);
    return columns;
}

// Looks three columns to either side of the caret's left edge, over its full height, and stops at
// the first hit. It suits checks for absence, where a stray column beside the caret must count
// too.
bool anyCaretPixelAround(const QImage &image, const QRectF &caret)
{
    for (int y = int(caret.top()); y < int(caret.bottom()); ++y)
        if (!caretColumns(image, y, int(caret.left()), 3).isEmpty())
            return true;
    return false;
}

struct SearchWindow
{
    SearchWindow()
    {
        window.resize(320, 60);
        // The window is the parent of both children and deletes them, so the plain pointers stay
        // valid as long as this struct.
        field = new ZVSearchField(&window);
        field->setGeometry(10, 10, 240, 26);
        // A second widget that accepts focus, so that a test can take focus away from the field
        // within the same active window.
        other = new QWidget(&window);
        other->setFocusPolicy(Qt::StrongFocus);
        other->setGeometry(260, 10, 20, 20);
        window.show();
        // Exposure and activation come before any focus request, because hasFocus is true only in
        // the active window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void focusField()
    {
        field->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(testsupport::waitFor([this] { return field->hasFocus(); }));
    }
    QImage grab() const { return field->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QWidget window;
    ZVSearchField *field = nullptr;
    QWidget *other = nullptr;
};

// Counts paint events without drawing, which makes a requested repaint visible to a test.
class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

TEST(SearchFieldCaret, EverySearchFieldEditsWithTheSharedLightGreyEditor)
{
    SearchWindow a;
    ZVSearchField second;
    ZVSearchFieldEditor *editor = a.field->fieldEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor, second.fieldEditor());
    EXPECT_EQ(editor, ZVSearchFieldEditor::sharedEditor());
    EXPECT_TRUE(editor->isFieldEditor());
    EXPECT_EQ(editor->insertionPointColor().rgb(), kCaret);

    // The shared editor serves one field at a time: gaining focus makes the field its client, and
    // losing focus leaves it with none.
    a.focusField();
    EXPECT_EQ(editor->clientView(), a.field);
    a.other->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(testsupport::waitFor([&] { return !a.field->hasFocus(); }));
    EXPECT_EQ(editor->clientView(), nullptr);
}

struct CaretPlace
{
    const char *text;
    int cursor;
};

// GoogleTest finds this overload through the parameter's type and uses it when it prints the
// value, giving readable text instead of raw bytes.
void PrintTo(const CaretPlace &place, std::ostream *out)
{
    *out << '"' << place.text << "\" at " << place.cursor;
}

class SearchFieldCaretPlace : public ::testing::TestWithParam<CaretPlace>
{
};

TEST_P(SearchFieldCaretPlace, FocusedFieldShowsAOnePointLightGreyCaretAtTheCursor)
{
    SearchWindow w;
    w.focusField();
    w.field->setText(QString::fromUtf8(GetParam().text));
    w.field->setCursorPosition(GetParam().cursor);
    // The caret blinks, so the picture is worth checking only while it is on.
    ASSERT_TRUE(w.field->isInsertionPointOn());

    const QRectF caret = w.field->insertionPointRect();
    const QImage image = w.grab();
    const int caretX = int(caret.left());
    // The first and last rows are left out, which keeps the check away from the ends of the caret.
    // In each remaining row the grey must be in exactly one column, so a caret two points wide
    // fails.
    for (int y = int(caret.top()) + 1; y < int(caret.bottom()) - 1; ++y)
        EXPECT_EQ(caretColumns(image, y, caretX, 3), QList<int>{caretX}) << "row " << y;

    // Nothing of the caret while the field is not being edited.
    w.other->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(testsupport::waitFor([&] { return !w.field->hasFocus(); }));
    EXPECT_FALSE(anyCaretPixelAround(w.grab(), caret));
}

// The cursor stands in an empty field, after a trailing space, or between two spaces. In the last
// two cases blank space separates it from the letters, whose soft edges could match the caret
// colour.
INSTANTIATE_TEST_SUITE_P(Places, SearchFieldCaretPlace,
                         ::testing::Values(CaretPlace{"", 0}, CaretPlace{"notes ", 6}, CaretPlace{"voice  notes", 6}),
                         testsupport::CaseName());

TEST(SearchFieldCaret, CaretMovesWithTheCursor)
{
    SearchWindow w;
    w.focusField();
    w.field->setText(QStringLiteral("recording "));
    w.field->setCursorPosition(0);
    const qreal start = w.field->insertionPointRect().left();
    // Position 10 is the end of "recording ", nine letters and a space, so the caret must have
    // moved well over 20 points and still be one column wide.
    w.field->setCursorPosition(10);
    const qreal end = w.field->insertionPointRect().left();
    EXPECT_GT(end, start + 20);
    const QImage image = w.grab();
    EXPECT_EQ(caretColumns(image, int(w.field->insertionPointRect().center().y()), int(end), 3), QList<int>{int(end)});
}

TEST(SearchFieldCaret, WithoutAnEditorTheFieldKeepsThePlatformCaret)
{
    SearchWindow w;
    // Removed before the field gets focus, so that editing starts without the custom caret.
    w.field->setFieldEditor(nullptr);
    w.focusField();
    w.field->setText(QStringLiteral("abc "));
    const QImage image = w.grab();
    const QRectF caret = w.field->insertionPointRect();
    EXPECT_FALSE(anyCaretPixelAround(image, caret));
    // The platform draws its own caret in the text colour.
    EXPECT_NE(image.pixel(int(caret.left()), int(caret.center().y())), qRgb(255, 255, 255));
}

TEST(SearchFieldCaret, BlinkingHidesAndShowsTheCaretAndLogsEachBlink)
{
    LogCapture log;
    SearchWindow w;
    w.focusField();
    // Waits for the blink to turn the caret off, then grabs the field. The log checks here use
    // lower bounds, since ordinary repaints may add lines of their own.
    ASSERT_TRUE(testsupport::waitFor([&] { return !w.field->isInsertionPointOn(); }));
    EXPECT_FALSE(anyCaretPixelAround(w.grab(), w.field->insertionPointRect()));
    EXPECT_GE(log.count(QStringLiteral("drawInsertionPointInRect flag=0")), 1);

    // Counted during the off phase, so lines from earlier draws cannot satisfy the check after the
    // caret comes back.
    const int onLines = log.count(QStringLiteral("drawInsertionPointInRect flag=1"));
    ASSERT_TRUE(testsupport::waitFor([&] { return w.field->isInsertionPointOn(); }));
    EXPECT_TRUE(anyCaretPixelAround(w.grab(), w.field->insertionPointRect()));
    EXPECT_GT(log.count(QStringLiteral("drawInsertionPointInRect flag=1")), onLines);
}

class SearchFieldCaretWidth : public ::testing::TestWithParam<qreal>
{
};

// The rectangle starts at x 5, y 2 and is 10 high, so the grey must fill column 5 in rows 2 to 11
// and nothing else, whether the width passed in is 0.5 or 8.
TEST_P(SearchFieldCaretWidth, EditorDrawsOnePointWideWhateverWidthItIsGiven)
{
    LogCapture log;
    ZVSearchFieldEditor editor;
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        editor.drawInsertionPointInRectColorTurnedOn(&painter, QRectF(5, 2, GetParam(), 10),
                                                     editor.insertionPointColor(), true);
    }
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(caretColumns(image, y, 10, 10), y >= 2 && y < 12 ? QList<int>{5} : QList<int>{}) << "row " << y;
    EXPECT_EQ(log.count(QStringLiteral("drawInsertionPointInRect flag=1")), 1);
}

INSTANTIATE_TEST_SUITE_P(Widths, SearchFieldCaretWidth, ::testing::Values(0.5, 1.0, 2.0, 8.0), testsupport::CaseName());

TEST(SearchFieldCaret, TurningOffDrawsNothingAndRedrawsTheClientView)
{
    LogCapture log;
    ZVSearchFieldEditor editor;
    PaintCounter view;
    view.resize(40, 20);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Lets the first paint from showing the window happen before the baseline is taken, so that it
    // is not mistaken for the repaint the editor asks for.
    testsupport::waitFor([&] { return view.paints > 0; });
    const int before = view.paints;
    editor.setClientView(&view);

    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        editor.drawInsertionPointInRectColorTurnedOn(&painter, QRectF(5, 2, 3, 10), editor.insertionPointColor(),
                                                     false);
    }
    EXPECT_FALSE(anyCaretPixelAround(image, QRectF(5, 2, 3, 10)));
    // The repaint arrives through the event loop after the call has returned, hence the wait; the
    // log line is checked by exact count, as there was a single call.
    EXPECT_TRUE(testsupport::waitFor([&] { return view.paints > before; }));
    EXPECT_EQ(log.count(QStringLiteral("drawInsertionPointInRect flag=0")), 1);
}
