#include "platform/VideoPlayer.h"

#include "core/AppContext.h"

VideoPlayer& VideoPlayer::instance() { return AppContext::current().get<VideoPlayer>(); }
