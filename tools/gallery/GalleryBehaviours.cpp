#include "tools/gallery/GalleryBehaviours.h"

#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

namespace mirvella::gallery {

void Spinner::Update(float dt)
{
    ui::Node& node = GetNode();
    // Rotation is anticlockwise-positive; the spinner turns clockwise. Kept within a turn so a
    // gallery left open for days does not lose precision.
    node.SetRotation(std::fmod(node.Rotation() - speed * dt, 360.0f));
}

void RingCycle::Update(float dt)
{
    time += dt;
    const float amount = period > 0.0f ? std::fmod(time, period) / period : 1.0f;
    if (ui::Image* image = GetNode().GetImage())
        image->fillAmount = amount;
    ui::Node* parent = GetNode().Parent();
    ui::Node* label = parent != nullptr ? parent->Find(labelPath) : nullptr;
    if (label != nullptr && label->GetText() != nullptr)
        label->GetText()->text
            = std::to_string(static_cast<int>(std::lround(amount * 100.0f))) + " %";
}

void PressTint::Update(float)
{
    ui::Node& node = GetNode();
    const ui::Button* button = node.GetButton();
    ui::Image* image = node.GetImage();
    if (button == nullptr || image == nullptr)
        return;
    image->color = button->IsPressed() ? pressedColor : normalColor;
}

} // namespace mirvella::gallery
