// The look of the pause menu in one place: animation timing, distances and colours.
// Every animation of the menu runs on unscaled time, so it plays while the game's
// time scale is 0.
#pragma once

#include "platform/ease.h"
#include "platform/math.h"

struct PauseMenuLook {
    /// Seconds of each way of the focus animations.
    float animationTime = 2;
    engine::Ease animationEase = engine::Ease::InOutQuad;
    /// Canvas units a focused main button rises.
    float animationDistance = 4;
    /// Canvas units an arrow grows in width and height when its value changes.
    float arrowButtonAnimationDistance = 3;
    /// Radians per second of the focused button's pulse.
    float selectedButtonTintSpeed = 4;

    engine::Color selectedIconColor = engine::Color::hex(0x1b1d33);
    engine::Color unselectedIconColor = engine::Color::hex(0xc9cde6);
    engine::Color selectedLabelColor = engine::Color::hex(0xffffff);
    engine::Color unselectedLabelColor = engine::Color::hex(0x8d93b8);
    engine::Color selectedFillColor = engine::Color::hex(0xf2c14e);
    engine::Color unselectedFillColor = engine::Color::hexa(0x20243fcc);
    engine::Color unselectedBorderColor = engine::Color::hexa(0xffffff40);
    engine::Color otherTintColor = engine::Color::hex(0x6b5a2a);

    // --- Parts the menu draws around the buttons
    /// Laid over the blurred still of the game.
    engine::Color backdropTint = engine::Color::hexa(0x0c0e1e80);
    /// Panels behind the settings column and the info texts.
    engine::Color panelColor = engine::Color::hexa(0x12142bd9);
    engine::Color titleColor = engine::Color::hex(0xffffff);
    engine::Color infoColor = engine::Color::hex(0xdfe3ff);
    engine::Color warningColor = engine::Color::hex(0xff9a6b);
};
