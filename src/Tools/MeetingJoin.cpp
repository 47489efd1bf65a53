/*
 * Runs the caller's join directly or only after the user confirms a message box. checkDevicesThen
 * picks the path from the device check's return code. join records the meeting number before
 * asking the facade. The password is stored only when the facade reports success.
 */
#include "MeetingJoin.h"

#include "CGlobalInstance.h"
#include "MessageBox.h"

#include <QObject>

namespace MeetingJoin {

void checkDevicesThen(QObject *context, const std::function<void()> &join)
{
    if (g_isInConference) {
        return;
    }
    MessageBox *box = nullptr;
    switch (CGlobalInstance::checkDevices()) {
    case 0:
        join();
        return;
    case -1:
        box = new MessageBox(100020, true, nullptr);
        box->setImportant(true);
        // Connecting to context ties join to that object's lifetime. The other two boxes get no
        // connection, so closing them starts nothing.
        QObject::connect(box, &MessageBox::sigOk, context, join);
        break;
    case -2:
    case -3:
        box = new MessageBox(100022, true, nullptr);
        box->setImportant(false);
        break;
    default:
        box = new MessageBox(100023, true, nullptr);
        box->setImportant(false);
        break;
    }
    box->showCenter();
}

int join(const QString &number, const QString &password)
{
    CGlobalInstance::setMeetingText(&meeting_info::conferenceId, number.toStdString());
    TavroInterface *facade = CGlobalInstance::getInterface();
    if (facade == nullptr) {
        return -1;
    }
    // The join answer reaches the main window inside this call.
    const int result = facade->JoinConference(number.toStdString(), password.toStdString());
    if (result == 0) {
        CGlobalInstance::setMeetingText(&meeting_info::joinPassword, password.toStdString());
    }
    return result;
}

} // namespace MeetingJoin
