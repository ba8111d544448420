#pragma once
// The gallery: one screen that shows every kind of widget of the toolkit (plain, rounded, icon
// and textured images, horizontal and radial fills, texts of every style, buttons, input fields,
// a scroll view and behaviours), laid out for a 540×960 phone and scaled to fit other sizes.

#include <filesystem>

#include "platform/ui/Geometry.h"

namespace mirvella::ui {
class Scene;
}

namespace mirvella::gallery {

constexpr float kDesignWidth = 540.0f;
constexpr float kDesignHeight = 960.0f;

// The colours the gallery uses, named so tests can look for them.
namespace colors {
constexpr ui::Color kPage = ui::Color::Rgba(0xF5, 0xF6, 0xFA);
constexpr ui::Color kTitleBar = ui::Color::Rgba(0x2D, 0x5B, 0xA8);
constexpr ui::Color kSolid = ui::Color::Rgba(0xE0, 0x47, 0x4C);
constexpr ui::Color kRounded = ui::Color::Rgba(0x3F, 0xA3, 0x4D);
constexpr ui::Color kTrack = ui::Color::Rgba(0xDA, 0xDD, 0xE5);
constexpr ui::Color kAccent = ui::Color::Rgba(0x2D, 0x5B, 0xA8);
constexpr ui::Color kPie = ui::Color::Rgba(0xF0, 0x8C, 0x2E);
constexpr ui::Color kInk = ui::Color::Rgba(0x1F, 0x24, 0x30);
constexpr ui::Color kListItem = ui::Color::Rgba(0xFF, 0xFF, 0xFF);
constexpr ui::Color kListBack = ui::Color::Rgba(0xE6, 0xE9, 0xF0);
} // namespace colors

// Builds the gallery under the scene's canvas as "Canvas/Gallery"; textures are read from
// `resources` (the project's resources/ folder). Call once.
void BuildGallery(ui::Scene& scene, const std::filesystem::path& resources);

// Scales and centres the gallery to the scene's current size. Call after a resize.
void FitGallery(ui::Scene& scene);

// The number of clicks the "Tap me" button has counted.
int GalleryClicks(const ui::Scene& scene);

} // namespace mirvella::gallery
