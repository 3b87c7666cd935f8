/*
 * Finds the player adapter in the current AppContext; a missing one is fatal.
 */
#include "platform/VideoPlayer.h"

#include "platform/AppContext.h"

VideoPlayer& VideoPlayer::instance() { return AppContext::current().get<VideoPlayer>(); }
