// Removed once the first platform source lands.
