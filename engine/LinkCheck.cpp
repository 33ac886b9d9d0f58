// Linked with every object of one engine layer and only the layers below it: when it fails to
// link, that layer calls something of a layer above it.

int main() {
    return 0;
}
