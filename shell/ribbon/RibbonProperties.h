#pragma once
// The dynamic properties by which the ribbon's widgets carry their command
// and key tips between the bar that makes them and the key tips that read
// them.
inline constexpr char CommandProperty[] = "ribbonCommand";
inline constexpr char KeyTipProperty[] = "ribbonKeyTip";
inline constexpr char MenuKeyTipProperty[] = "ribbonMenuKeyTip";
inline constexpr char RunsOwnProperty[] = "ribbonRunsOwn";
// A menu item whose text shows its key tip as its access character (the
// numbered recent files): the tip works but draws no badge of its own.
inline constexpr char KeyTipInTextProperty[] = "ribbonKeyTipInText";
