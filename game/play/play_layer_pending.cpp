// The play layer's rules that arrive with their own work: aiming, the shot's
// flight and settling, the shooter queue and scrolling, and the score. Each
// is one function that does nothing yet, so the scene already runs through
// every call site; each body is replaced when its rule is built.
#include "play/play_layer.h"

// ---- aiming: arrives with the aiming work ----

bool PlayLayer::onTouchBegan(fz::Touch*, fz::Event*) { return false; }

void PlayLayer::onTouchMoved(fz::Touch*, fz::Event*) {}

bool PlayLayer::isValidTouch(fz::Vec2, fz::Vec2) { return false; }

void PlayLayer::calculatePath(fz::Touch*) {}

bool PlayLayer::isCollsion(fz::Vec2) { return true; }

bool PlayLayer::adjustCollisionWithBorder(fz::Vec2&, fz::Vec2&, fz::Vec2&) { return false; }

void PlayLayer::drawPath(fz::Touch*) {}

// ---- shot flight and settling: arrive with the shot work ----

void PlayLayer::onTouchEnded(fz::Touch*, fz::Event*) {}

void PlayLayer::update(float) {}

void PlayLayer::handleCollison() {}

void PlayLayer::adjustCollison() {}

void PlayLayer::adjustAddBubble(RowCol*) {}

void PlayLayer::adjustRemoveBubble() {}

// ---- shooter queue and scrolling: arrive with the queue work ----

void PlayLayer::generateWaitBubble() {}

void PlayLayer::moveWaitToReady() {}

void PlayLayer::swapeBubble() {}

void PlayLayer::shootReadyBubbleToBar() {}

void PlayLayer::moveBarToRightPostion() {}

void PlayLayer::moveBarToSuitablePostion(float) {}

// ---- score, stars and the end of a level: arrive with the score work ----

void PlayLayer::addScore(int) {}

int PlayLayer::getScore() { return 0; }

void PlayLayer::setScore(int) {}

void PlayLayer::increamentScore(float) {}

float PlayLayer::getStarValue() { return 1.0f; }

void PlayLayer::showGameOver(GameState) {}
