// The hand-over from the last fall of a won level to the bonus bullets,
// shared by the fall animation and the fall rules that find nothing to drop.
#pragma once

// Takes the waiting bubble away (clearing the play layer's pointer to it)
// and turns the cannon upright.
void clearShooterForBullets();
