// The pop-up windows. For now only a stand-in for the help picture.
#pragma once

#include "fz/layer.h"

class Prop;

class PopManager {
public:
    // Opens the help over the scene of `layer`; a tap closes it.
    static void showHelp(fz::Layer* layer);
    // The pause menu and the level tips come later; the play scene already
    // calls them (bodies in pop_manager_pending.cpp until then).
    static void pauseGame();
    static void showTip(int levelNumber);
    // The buying pop-ups come later too.
    static void showPopShopping(Prop* prop);
    static void showAddBubble(Prop* prop);
};
