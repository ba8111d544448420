#pragma once
// The picture tests' two shared steps: what a scene shows written as a PNG, and a picture's file
// name turned into a test name.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/ui/Scene.h"
#include "platform/ui/render/Capture.h"

namespace mirvella::testing {

// Draws `scene` over `background` into a canvas of its size and writes it to `file`; the
// failure carries the reason.
inline ::testing::AssertionResult WriteScreenPng(
    const ui::Scene& scene, ui::Color background, const std::filesystem::path& file)
{
    std::string error;
    auto canvas = ui::render::OffscreenCanvas::Create(scene.Width(), scene.Height(), error);
    if (!canvas)
        return ::testing::AssertionFailure() << "no canvas: " << error;
    canvas->Render(scene, background);
    if (!canvas->SavePng(file, error))
        return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
}

// "intro-light-portrait" → "intro_light_portrait": test names take no dashes.
inline std::string PictureTestName(std::string name)
{
    for (char& ch : name)
        if (ch == '-')
            ch = '_';
    return name;
}

} // namespace mirvella::testing
