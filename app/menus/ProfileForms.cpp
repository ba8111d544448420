// The profile forms: the checks of their fields, the save button that reads the three fields of
// the open panel, and the delete button's question.
#include "app/menus/ProfileForms.h"

#include <algorithm>

#include "app/controller/InterfaceTexts.h"
#include "app/controller/Main.h"
#include "app/menus/MenuTables.h"
#include "app/presentation/Scene.h"
#include "app/presentation/Widgets.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/Utf8.h"

namespace mirvella::menus {

namespace {

bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool IsBlank(char32_t c)
{
    return c == U' ' || c == 0xA0 || c == 0x3000;
}

// Whether utf8 is well formed (nothing would be dropped on decoding).
bool WellFormed(std::string_view utf8)
{
    return ui::SanitizeUtf8(utf8) == utf8;
}

std::u32string Trimmed(std::u32string s)
{
    std::erase_if(s, IsControl);
    const auto first = std::find_if_not(s.begin(), s.end(), IsBlank);
    const auto last = std::find_if_not(s.rbegin(), s.rend(), IsBlank).base();
    return first < last ? std::u32string(first, last) : std::u32string();
}

bool NameOk(std::u32string_view name)
{
    return std::all_of(name.begin(), name.end(),
        [](char32_t c) { return presentation::UIEditValidate(c, presentation::kEditName) != 0; });
}

bool LoginOk(std::u32string_view login)
{
    if (login.empty())
        return true;
    if (login.size() > static_cast<size_t>(kLoginChars))
        return false;
    const bool chars = std::all_of(login.begin(), login.end(),
        [](char32_t c) { return presentation::UIEditValidate(c, presentation::kEditLogin) != 0; });
    const size_t at = login.find(U'@');
    return chars && at != 0 && at != login.npos && at + 1 < login.size()
        && login.find(U'@', at + 1) == login.npos;
}

bool PasswordOk(std::u32string_view password)
{
    return password.size() <= static_cast<size_t>(kPasswordChars)
        && std::none_of(password.begin(), password.end(), IsControl);
}

} // namespace

FormCheck CheckProfileForm(std::string_view name, std::string_view login, std::string_view password)
{
    FormCheck check;
    if (!WellFormed(name)) {
        check.refused = FormField::Name;
        return check;
    }
    std::u32string n = Trimmed(ui::DecodeUtf8(name));
    if (n.size() > static_cast<size_t>(kNameChars))
        n.resize(static_cast<size_t>(kNameChars));
    n = Trimmed(std::move(n)); // a cut may leave a blank at the end
    if (!NameOk(n)) {
        check.refused = FormField::Name;
        return check;
    }
    const std::u32string l = Trimmed(ui::DecodeUtf8(login));
    if (!WellFormed(login) || !LoginOk(l)) {
        check.refused = FormField::Login;
        return check;
    }
    const std::u32string p = ui::DecodeUtf8(password);
    if (!WellFormed(password) || !PasswordOk(p)) {
        check.refused = FormField::Password;
        return check;
    }
    check.name = ui::EncodeUtf8(n);
    check.login = ui::EncodeUtf8(l);
    check.password = std::string(password);
    return check;
}

} // namespace mirvella::menus

namespace mirvella {

namespace {

constexpr int kLoginTaken = 166;
constexpr int kButtonOk = 54;
constexpr int kDeleteButton = 91;
constexpr int kCancelButton = 51;

// The caption of a form field, which names it in a refusal.
int FieldCaption(menus::FormField field)
{
    switch (field) {
    case menus::FormField::Name:
        return menus::kProfileFormRows[0].caption;
    case menus::FormField::Login:
        return menus::kProfileFormRows[1].caption;
    default:
        return menus::kProfileFormRows[2].caption;
    }
}

} // namespace

std::string Main::MenuFieldText(int index)
{
    ui::Node* panel = MenuPanel(stateMenu);
    if (panel == nullptr)
        return {};
    ui::Node* item = presentation::Child(*panel, "Area/ItemsArea/Viewport/Content")
                         .FindChild("Item_" + std::to_string(index));
    if (item == nullptr || item->GetInputField() == nullptr)
        return {};
    return item->GetInputField()->Value();
}

void Main::MenuUserSave()
{
    const menus::FormCheck check
        = menus::CheckProfileForm(MenuFieldText(0), MenuFieldText(1), MenuFieldText(2));
    if (check.refused != menus::FormField::None) {
        // Nothing is stored: the form stays open with its texts, and the message names the field.
        Message(InterfaceText(FieldCaption(check.refused)) + " ?", InterfaceText(kButtonOk),
            [this] { MessageOff(); });
        return;
    }
    const UserSaveResult result
        = UserSave(stateMenu == menus::kMenuProfileNew, check.name, check.login, check.password);
    if (result == UserSaveResult::LoginTaken) {
        Message(InterfaceText(kLoginTaken), InterfaceText(kButtonOk), [this] { MessageOff(); });
        return;
    }
    MenuClose();
}

void Main::UserDelete()
{
    const std::optional<std::string> question = UserDeleteQuestion();
    if (!question)
        return;
    Message(
        *question, InterfaceText(kDeleteButton),
        [this] {
            MessageOff();
            UserDeleteOk();
        },
        InterfaceText(kCancelButton), [this] { MessageOff(); });
}

} // namespace mirvella
