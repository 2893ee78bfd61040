// Fixture module in a folder of its own.
export const footer = "fixture";
