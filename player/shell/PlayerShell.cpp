#include "shell/PlayerShell.h"

#include <utility>

#include "shell/PlayerCommands.h"

PlayerShell::PlayerShell() : layout_(std::make_unique<SkinLayout>()) {}

PlayerShell::~PlayerShell() = default;

void PlayerShell::UseSkin(std::unique_ptr<SkinLayout> skin) {
    if (!skin) {
        return;
    }
    // The view must never point at a released layout: the old one goes only once the view is
    // bound to the new one.
    std::unique_ptr<SkinLayout> previous = std::exchange(layout_, std::move(skin));
    view_.Bind(*layout_, OnSkinCommand, OnSkinSeek);
    state_.paintRect = layout_->BackgroundRect();
    state_.skinMissing = false;
    previous.reset();
}

void PlayerShell::UseNoSkin() {
    UseSkin(std::make_unique<SkinLayout>());
    state_.skinMissing = true;
}
