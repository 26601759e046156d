// The screens and pop-ups one screen opens from another, by name: a screen
// asks the router for the next one instead of including it, so that no
// screen knows another's class. The callers keep their own scene
// transitions. The definitions (router_scenes.cpp) are the one place that
// knows every screen; start_route.cpp picks the first screen at launch.
#pragma once

#include <string>

namespace fz {
class Scene;
}

namespace router {

fz::Scene* titleScene();
// The season selection.
fz::Scene* seasonsScene();
// The levels of game_first_level's season.
fz::Scene* levelsScene();
fz::Scene* shopScene();
// The play scene of current_game_level, or of a level text the editor saved.
fz::Scene* playScene();
fz::Scene* playSceneWithLevelText(const std::string& levelText);
fz::Scene* editorScene();

// Pictures of a screen loaded ahead of it: the season selection's, the shop's.
void preloadSeasonPictures();
void prefetchShopPictures();
// Pop-ups over the play scene.
void openPauseMenu();
void openLevelTip(int level);
void prefetchLevelTip(int level);

}  // namespace router
