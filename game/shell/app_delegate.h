// The application object the engine drives: launch, background, foreground.
#pragma once

#include "fz/application.h"

class AppDelegate : public fz::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initContextAttributes() override;
};
