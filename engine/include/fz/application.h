// The application base: the object the host creates and the engine drives.
#pragma once

namespace fz {

class Application {
public:
    // The one instance (registered by the constructor), or null.
    static Application* getInstance();
    virtual ~Application();

    // Runs once the display surface exists.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Asked before the display surface is made.
    virtual void initContextAttributes() {}

protected:
    Application();
};

}  // namespace fz
