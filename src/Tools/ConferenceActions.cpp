// GUI thread only.
#include "ConferenceActions.h"

#include "CGlobalInstance.h"
#include "MessageBox.h"

#include <QObject>
#include <QPointer>

namespace ConferenceActions {

const char *const kToggleOn = "background:#57d3be;";
const char *const kToggleOff = "background:transparent;";

bool userIsModerator()
{
    return g_interface != nullptr && g_interface->IsModerator();
}

void showRefusal(int code, RefusalLook look)
{
    auto *box = new MessageBox(code, true, nullptr);
    // Only the Important look changes the box before it is shown; Plain shows it as built.
    if (look == RefusalLook::Important) {
        box->setImportant(false);
    }
    box->showCenter();
}

void askConfirmation(int code, QObject *context, std::function<void()> onOk)
{
    auto *box = new MessageBox(code, true, nullptr);
    box->setImportant(true);
    // context is the connection's receiver, so Qt drops the connection when context is destroyed.
    // onOk is moved into the lambda, which keeps it alive as long as the connection.
    QObject::connect(box, &MessageBox::sigOk, context, [action = std::move(onOk)] { action(); });
    box->showCenter();
}

} // namespace ConferenceActions
