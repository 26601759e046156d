// The pop-up windows over the running scene: pause menu, help, level tips
// and the buying pop-ups. No state: each pop-up lives in the nodes it makes
// and ends when its overlay is removed.
#pragma once

#include "fz/label.h"
#include "fz/layer.h"

class Prop;

class PopManager {
public:
    PopManager() = delete;

    // ---- pause menu, help and tips ----
    static void pauseGame();
    static void showHelp(fz::Layer* layer);
    static void showTip(int levelNumber);
    // Starts decoding the pictures showTip will show on that level, so that
    // the level's first frames do not wait for them.
    static void prefetchTipPictures(int levelNumber);
    static void collectionTip();
    static void swapBubbleTip();
    static void longPressTip();
    static void yellowStoneTip();
    static void yellowStoneTipPost();

    // ---- buying pop-ups and coins ----
    static void showPopShopping(Prop* prop);
    static void showAddBubble(Prop* prop);
    static void showPromptAd(fz::Layer* layer, fz::Label* label, bool updateShop);
    static void addCoins(fz::Layer* layer, fz::Label* label, int amount, bool updateShop);
    // Shows a balance in the slot of a coins bar, drawn smaller when its
    // digits would run over the coin beside the slot.
    static void showBalance(fz::Label* label, int coins);
};
