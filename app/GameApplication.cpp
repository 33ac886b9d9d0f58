// The game's application object (being written).
