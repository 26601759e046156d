// One reset of everything the game keeps for the whole process.
#include "shell/run_state.h"

#include "globals.h"
#include "numbers/number.h"
#include "play/level_result.h"
#include "save/data_manager.h"
#include "shell/launch_options.h"

void RunState::reset() {
    resetGlobalsToStart();
    launchOptions() = LaunchOptions();
    clearLevelResult();
    DataManager::unload();
    Number::destroyInstance();
}
