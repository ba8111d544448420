// The profile forms: the checks of their fields, the save button that reads the three fields of
// the open panel, and the delete button's question.
#include "app/menus/ProfileForms.h"

#include <algorithm>
#include <optional>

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

// Tab and line break count as control characters here, not as blanks, so Trimmed deletes them
// wherever they stand, while a password that holds one is refused.
bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Besides the plain space, the no-break space (0xA0) and the ideographic space (0x3000) count as
// blanks; other Unicode spaces are not trimmed.
bool IsBlank(char32_t c)
{
    return c == U' ' || c == 0xA0 || c == 0x3000;
}

// Whether utf8 is well formed (nothing would be dropped on decoding).
bool WellFormed(std::string_view utf8)
{
    return ui::SanitizeUtf8(utf8) == utf8;
}

// Blanks go only from the two ends, control characters from everywhere: " An\tna " becomes "Anna".
std::u32string Trimmed(std::u32string s)
{
    // Control characters go first; otherwise one at an end would shield the blanks behind it from
    // the trimming.
    std::erase_if(s, IsControl);
    const auto first = std::find_if_not(s.begin(), s.end(), IsBlank);
    const auto last = std::find_if_not(s.rbegin(), s.rend(), IsBlank).base();
    // With nothing but blanks, first is the end and last the beginning, so the test fails and the
    // result is empty instead of an inverted range.
    return first < last ? std::u32string(first, last) : std::u32string();
}

// An empty name passes, since all_of holds for no characters; CheckProfileForm then returns it as
// an empty string.
bool NameOk(std::u32string_view name)
{
    return std::all_of(name.begin(), name.end(),
        [](char32_t c) { return presentation::UIEditValidate(c, presentation::kEditName) != 0; });
}

bool LoginIsAddress(std::u32string_view login)
{
    const bool chars = std::all_of(login.begin(), login.end(),
        [](char32_t c) { return presentation::UIEditValidate(c, presentation::kEditLogin) != 0; });
    const size_t at = login.find(U'@');
    // The order matters: npos is ruled out before at + 1 is computed. For "a@b" at is 1 and 2 < 3
    // holds; "a@" fails because 2 < 2 does not, and "a@b@c" fails on the second search.
    return chars && at != 0 && at != login.npos && at + 1 < login.size()
        && login.find(U'@', at + 1) == login.npos;
}

// Counts code points, not bytes, so an accented letter in one code point counts once. The limit
// itself is allowed: 15 letters pass a limit of 15, 16 do not.
bool Longer(std::u32string_view text, int limit)
{
    return text.size() > static_cast<size_t>(limit);
}

FormCheck Refused(FormField field, FormRefusal reason)
{
    FormCheck check;
    check.refused = field;
    check.reason = reason;
    return check;
}

// The name, trimmed; none when it is refused (the reason in outReason).
std::optional<std::u32string> CheckedName(std::string_view name, FormRefusal& outReason)
{
    // Tested on the raw bytes, because decoding drops malformed ones and the name would then be
    // stored altered without a word.
    if (!WellFormed(name)) {
        outReason = FormRefusal::NameChars;
        return std::nullopt;
    }
    std::u32string n = Trimmed(ui::DecodeUtf8(name));
    // Characters are judged before length, so a name that fails both is reported for its
    // characters.
    if (!NameOk(n))
        outReason = FormRefusal::NameChars;
    else if (Longer(n, kNameChars))
        outReason = FormRefusal::NameLength;
    else
        return n;
    return std::nullopt;
}

// Works like CheckedName, except that an empty login, or one of blanks only, is accepted as no
// login. outReason is written only on refusal.
std::optional<std::u32string> CheckedLogin(std::string_view login, FormRefusal& outReason)
{
    const std::u32string l = Trimmed(ui::DecodeUtf8(login));
    if (!WellFormed(login) || (!l.empty() && !LoginIsAddress(l)))
        outReason = FormRefusal::LoginAddress;
    else if (Longer(l, kLoginChars))
        outReason = FormRefusal::LoginLength;
    else
        return l;
    return std::nullopt;
}

// The password is never trimmed: blanks at its ends are part of it, and control characters cause a
// refusal instead of being removed.
FormRefusal PasswordRefusal(std::string_view password)
{
    const std::u32string p = ui::DecodeUtf8(password);
    if (!WellFormed(password) || std::any_of(p.begin(), p.end(), IsControl))
        return FormRefusal::PasswordChars;
    return Longer(p, kPasswordChars) ? FormRefusal::PasswordLength : FormRefusal::None;
}

} // namespace

// Checks the fields in form order and stops at the first refusal, so the learner sees one reason
// at a time. The text fields of the result are filled only when all three pass.
FormCheck CheckProfileForm(std::string_view name, std::string_view login, std::string_view password)
{
    FormRefusal reason = FormRefusal::None;
    const std::optional<std::u32string> n = CheckedName(name, reason);
    if (!n)
        return Refused(FormField::Name, reason);
    const std::optional<std::u32string> l = CheckedLogin(login, reason);
    if (!l)
        return Refused(FormField::Login, reason);
    reason = PasswordRefusal(password);
    if (reason != FormRefusal::None)
        return Refused(FormField::Password, reason);
    FormCheck check;
    check.name = ui::EncodeUtf8(*n);
    check.login = ui::EncodeUtf8(*l);
    // Stored exactly as typed, unlike the name and login, which are encoded again from their
    // trimmed form.
    check.password = std::string(password);
    return check;
}

int FormRefusalText(FormRefusal reason)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new reason that has no text.
    switch (reason) {
    case FormRefusal::NameChars:
        return texts::kNameCharsRefused;
    case FormRefusal::NameLength:
        return texts::kNameTooLong;
    case FormRefusal::LoginLength:
        return texts::kLoginTooLong;
    case FormRefusal::LoginAddress:
        return texts::kLoginNotAnAddress;
    case FormRefusal::PasswordLength:
        return texts::kPasswordTooLong;
    case FormRefusal::PasswordChars:
        return texts::kPasswordCharsRefused;
    case FormRefusal::None:
        break;
    }
    return -1;
}

int FormRefusalLimit(FormRefusal reason)
{
    switch (reason) {
    case FormRefusal::NameLength:
        return kNameChars;
    case FormRefusal::LoginLength:
        return kLoginChars;
    case FormRefusal::PasswordLength:
        return kPasswordChars;
    default:
        return 0;
    }
}

} // namespace mirvella::menus

namespace mirvella {

namespace {

constexpr int kLoginTaken = 166;
constexpr int kButtonOk = 54;
constexpr int kDeleteButton = 91;
constexpr int kCancelButton = 51;

// The refusal's sentence with its limit in place of "#".
std::string RefusalMessage(const Main& main, menus::FormRefusal reason)
{
    // The reason must not be None here, as FormRefusalText would give -1 for it.
    std::string text = main.InterfaceText(menus::FormRefusalText(reason));
    const size_t mark = text.find('#');
    if (mark != std::string::npos)
        text.replace(mark, 1, std::to_string(menus::FormRefusalLimit(reason)));
    return text;
}

} // namespace

// Reads one field of the open panel by its row position; in kProfileFormRows 0 is the name, 1 the
// login and 2 the password. A missing panel, item or input field gives an empty string, which the
// caller cannot tell from an empty field.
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

// Serves both profile forms; the open menu's id decides whether UserSave is told that the profile
// is new. The fields must be read before MenuClose, while stateMenu still names the form.
void Main::MenuUserSave()
{
    const menus::FormCheck check
        = menus::CheckProfileForm(MenuFieldText(0), MenuFieldText(1), MenuFieldText(2));
    if (check.refused != menus::FormField::None) {
        // Nothing is stored: the form stays open with its texts, and the message says why.
        Message(RefusalMessage(*this, check.reason), InterfaceText(kButtonOk),
            [this] { MessageOff(); });
        return;
    }
    const UserSaveResult result
        = UserSave(stateMenu == menus::kMenuProfileNew, check.name, check.login, check.password);
    // The form stays open behind this message too, so another login can be entered. Every other
    // result closes the menu.
    if (result == UserSaveResult::LoginTaken) {
        Message(InterfaceText(kLoginTaken), InterfaceText(kButtonOk), [this] { MessageOff(); });
        return;
    }
    MenuClose();
}

// Only asks; the deletion itself runs from the confirm button, and without a question nothing
// happens at all.
void Main::UserDelete()
{
    const std::optional<std::string> question = UserDeleteQuestion();
    if (!question)
        return;
    Message(
        *question, InterfaceText(kDeleteButton),
        [this] {
            // The question is taken down before the deletion starts, so a message raised by
            // UserDeleteOk would not be closed by this call.
            MessageOff();
            UserDeleteOk();
        },
        InterfaceText(kCancelButton), [this] { MessageOff(); });
}

} // namespace mirvella
