// The sprite of one bubble: its kind, its cell and its overlays.
#pragma once

#include "board/board_facts.h"
#include "fz/sprite.h"
#include "fz/types.h"

class RowCol;


// A colour 1..7 from one fz::Random::next(); every random colour of the game
// is drawn this way.
BUBBLE_TYPE randomBubbleColor();

class Bubble : public fz::Sprite {
public:
    static Bubble* create(BUBBLE_TYPE type);
    // Candy and poison are overlays centred on the bubble; it may carry both.
    static Bubble* create(BUBBLE_TYPE type, bool hasCandy, bool hasPoison);
    static Bubble* createRandom();
    ~Bubble() override;

    bool init() override;

    // Turns the bubble into another kind, picture included; overlays stay,
    // and a candy takes the picture of the new kind's candy.
    void changeTo(BUBBLE_TYPE type);
    // Puts a candy, drawn in this bubble's colour, at its centre.
    void addCandy();

    // Plain accessors: after setBType neither the picture nor isColor follow
    // the new type (changeTo does that).
    virtual BUBBLE_TYPE getBType() const { return bType; }
    virtual void setBType(BUBBLE_TYPE type) { bType = type; }
    virtual fz::Vec2 getMoveVector() const { return moveVector; }
    virtual void setMoveVector(const fz::Vec2& vector) { moveVector = vector; }

    // Ownership of the cell: setRowCol takes no reference of its own but
    // adopts the one its caller got from RowCol::create, so the cell lives
    // exactly as long as the bubble keeps it. A replaced cell and the cell
    // still held at destruction are released. Code that wants to keep the
    // cell beyond the bubble's life retains it (lists do so anyway); a cell
    // that something else still holds is retained before it is handed over.
    RowCol* getRowCol() const { return rowCol; }
    void setRowCol(RowCol* cell);

    // Distance of the two positions, each in its own parent's space, <= 61.
    bool isCollisonWith(Bubble* other) const;

    // ---- animations: each finishes on its own ----
    void showCollisonEffect();
    // Particle burst; the bubble leaves its parent here.
    void showExplodeEffect();
    void explodeBubble(float delay, bool withSound);
    void showFallEffect(float delay);
    void fallCandy(float delay);
    void flyTo(fz::Vec2 target);
    void addShield();

protected:
    Bubble() = default;
    bool initWithType(BUBBLE_TYPE type);
    void showCandyOfOwnKind();

    BUBBLE_TYPE bType = BUBBLE_NONE;
    fz::Vec2 moveVector;
    RowCol* rowCol = nullptr;

public:
    // Children of this bubble, kept alive by the scene graph.
    Bubble* candy = nullptr;
    fz::Sprite* poison = nullptr;
    // True exactly for the seven colours; refreshed by create and changeTo.
    bool isColor = false;
    fz::Sprite* shield = nullptr;
};
