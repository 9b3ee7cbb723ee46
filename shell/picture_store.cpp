// Filled in by the picture store.
