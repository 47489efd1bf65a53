// See Graphics.h. Runs before any thread or application object exists.
#include "Graphics.h"

#include <QByteArray>
#include <QtGlobal>

void skipOpenGlUnlessAsked()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", QByteArrayLiteral("none"));
    }
}
