/*
 * The page rectangle is (32, 20)-(745, 605) inclusive, 714 x 586.
 */
#include "remotesetup/RemoteSetupMessages.h"

QRect RemoteSetupPageRect()
{
    return QRect(QPoint(32, 20), QPoint(746 - 1, 606 - 1));
}
