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

void skipSharedMemoryImages()
{
    // Qt reads only whether the variable is there.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
    }
}
