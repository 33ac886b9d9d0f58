// Linked with every object of one layer (of the engine or of the game) and only the layers it may
// use: when it fails to link, that layer calls something of a layer above it.

int main() {
    return 0;
}
