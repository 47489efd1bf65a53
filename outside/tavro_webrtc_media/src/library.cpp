// The shared library tavro_webrtc_media: the whole engine core, of which
// only tavro_webrtc_interface and its observers are visible.
#include "tavro_webrtc_interface.h"
