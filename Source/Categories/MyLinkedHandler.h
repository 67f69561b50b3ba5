#pragma once
// The plain handler object of a linked handler chain (see
// NSObject+LinkedHandler.h): it has no operations of its own and carries only
// the chain's `next` link and its action. LinkedHandlerDelegate marks objects
// that take part in a chain; it has no operations.

#include <QObject>

class LinkedHandlerDelegate
{
public:
    virtual ~LinkedHandlerDelegate() = default;
};

class MyLinkedHandler : public QObject, public LinkedHandlerDelegate
{
    Q_OBJECT
public:
    explicit MyLinkedHandler(QObject *parent = nullptr);
    ~MyLinkedHandler() override;
};
