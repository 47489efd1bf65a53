#pragma once

// How the program draws. Nothing here draws with OpenGL, so Qt's GLX
// integration (and with it the Mesa driver and its compiler, tens of
// megabytes and a third of the start-up) is not loaded, unless the user's
// environment names an integration itself. Called once, before the
// application object exists.
void skipOpenGlUnlessAsked();
