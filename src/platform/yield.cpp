#include "platform/yield.h"

#include <QCoreApplication>

void yieldToEventLoop()
{
    QCoreApplication::processEvents();
}
