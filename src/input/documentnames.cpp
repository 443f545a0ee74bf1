/*
 * Tells a DjVu document by its extension alone, in any letter case.
 */
#include "input/documentnames.h"

bool isDocumentName(QStringView name)
{
    return name.endsWith(u".djvu", Qt::CaseInsensitive) || name.endsWith(u".djv", Qt::CaseInsensitive);
}
