// An item library without InitializeCustomItem: the host must report it and go on.
extern "C" __attribute__((visibility("default"))) int TovrelNotAnItem() { return 1; }
