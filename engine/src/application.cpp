/*
 * Keeps one global pointer to the Application constructed last, cleared when that same object is
 * destroyed.
 */
#include "fz/application.h"

namespace fz {

namespace {
Application* g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

Application::Application() { g_application = this; }

Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

}  // namespace fz
