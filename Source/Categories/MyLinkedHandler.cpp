/*
 * Passes the parent on to QObject, whose parent-child ownership then covers the handler's
 * lifetime.
 */
#include "Categories/MyLinkedHandler.h"

MyLinkedHandler::MyLinkedHandler(QObject *parent) : QObject(parent) {}

MyLinkedHandler::~MyLinkedHandler() = default;
