/*
 * Covers the page's web view when the blank view comes on screen.
 */
#include "shell/Blind.h"

#include "bridge/WebViewManager.h"

void Blind::addedToStage() { WebViewManager::instance().setCovered(true); }
