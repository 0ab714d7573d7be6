// The windows of the four selection lists.

#include "program/browse/lookup_lists.h"
#include "runtime/core/keys.h"
#include "runtime/ui/list.h"

namespace qy::browse::lookup {

namespace {

// Takes the list by value and hands it back, so a caller can move its list in and pass the result
// straight on to listWindow. The word list goes without it: WordRow has no STATUS and no colour
// fields for a status key to change.
rt::ControlDesc statusKeys(rt::ControlDesc list) {
    return list.imm()
        .vscroll()
        .alert(rt::key::kDelete)
        .alert(rt::key::shift(rt::key::letter('D')))
        .alert(rt::key::shift(rt::key::letter('K')))
        .alert(rt::key::shift(rt::key::letter('N')))
        .tip("Enter or double click chooses the row");
}

// The frame that the four windows share, with Escape alerted here once for them. The panel lies 2
// units inside the border on each side: a 170 by 100 window gets a panel of 166 by 96.
rt::WindowDesc listWindow(int width, int height, int minWidth, int minHeight, rt::ControlDesc list) {
    using namespace rt::build;
    return window("", {0, 0, width, height})
        .system()
        .resizable()
        .modal()
        .minSize(minWidth, minHeight)
        .alert(rt::key::kEsc)
        .add(panel(kLookPanel, {2, 2, width - 4, height - 4}))
        .add(std::move(list));
}

}  // namespace

rt::WindowDesc SelectSectionWindow(rt::Queue<SectionRow>& rows) {
    using R = SectionRow;
    // The fields must follow the columns of the format string in order. A column marked with an
    // asterisk takes its value and then four colour fields (NFG, NBG, SFG, SBG), so these two
    // columns need ten fields.
    rt::ControlDesc list =
        rt::build::list(kLookList, {5, 5, 160, 90}, "110L(2)|M*~Section~@s35@35R(2)|M*~Messages~@n6@")
            .from(rows,
                  rt::fields(&R::TEXT, &R::TEXT_NFG, &R::TEXT_NBG, &R::TEXT_SFG, &R::TEXT_SBG, &R::MSGCOUNT,
                             &R::MSGCOUNT_NFG, &R::MSGCOUNT_NBG, &R::MSGCOUNT_SFG, &R::MSGCOUNT_SBG));
    return listWindow(170, 100, 128, 68, statusKeys(std::move(list)));
}

rt::WindowDesc SelectThreadWindow(rt::Queue<ThreadRow>& rows) {
    using R = ThreadRow;
    rt::ControlDesc list =
        rt::build::list(kLookList, {5, 5, 190, 110}, "150L(2)|M*~Thread~@s55@25R(2)|M*~Messages~@n6@")
            .from(rows, rt::fields(&R::TEXT, &R::TEXT_NFG, &R::TEXT_NBG, &R::TEXT_SFG,
                                   &R::TEXT_SBG, &R::MSGCOUNT, &R::MSGCOUNT_NFG, &R::MSGCOUNT_NBG,
                                   &R::MSGCOUNT_SFG, &R::MSGCOUNT_SBG));
    return listWindow(200, 120, 127, 71, statusKeys(std::move(list)));
}

rt::WindowDesc SelectIndexedWordWindow(rt::Queue<WordRow>& rows) {
    using R = WordRow;
    // Neither column carries the asterisk, so each takes its value field alone.
    rt::ControlDesc list =
        rt::build::list(kLookList, {5, 5, 179, 109}, "62L(2)|M~Word~@s40@45R(2)|M~Indexes~@n9@")
            .from(rows, rt::fields(&R::WORD, &R::COUNT))
            .imm()
            .vscroll()
            .tip("Enter or double click chooses the word");
    // The smallest width equals the opening width of 189: this window can grow sideways but not
    // become narrower than it opens.
    return listWindow(189, 120, 189, 66, std::move(list));
}

rt::WindowDesc SelectPersonWindow(rt::Queue<PersonRow>& rows, rt::Str<1>& order) {
    using namespace rt::build;
    using R = PersonRow;
    // The list starts at 26 to leave room for the sort option above it, which reaches from 4 to
    // 22.
    rt::ControlDesc list =
        rt::build::list(
            kLookList, {8, 26, 330, 124},
            "95L(2)|M*~Name~@s35@120L(2)|M*~Address~@s60@45R(2)|M*~Msg Sent~@n9@45R(2)|M*~Msg Rec.~@n9@")
            .from(rows,
                  rt::fields(&R::NAME, &R::NAME_NFG, &R::NAME_NBG, &R::NAME_SFG, &R::NAME_SBG, &R::ADDRESS,
                             &R::ADDRESS_NFG, &R::ADDRESS_NBG, &R::ADDRESS_SFG, &R::ADDRESS_SBG, &R::SENT,
                             &R::SENT_NFG, &R::SENT_NBG, &R::SENT_SFG, &R::SENT_SBG, &R::RECEIVED,
                             &R::RECEIVED_NFG, &R::RECEIVED_NBG, &R::RECEIVED_SFG, &R::RECEIVED_SBG));
    rt::WindowDesc desc = listWindow(346, 156, 132, 86, statusKeys(std::move(list)));
    // The option is tied to the caller's `order` by reference, so `order` has to live as long as
    // the window does.
    desc.add(
        option(kLookSort, "", {8, 4, 200, 18})
            .use(order)
            .add(radio(kLookByName, "By Last&Name", {12, 8, 70, 10}).value("1").tip("Sort by LastName"))
            .add(radio(kLookByAddress, "By &Address", {90, 8, 70, 10}).value("2").tip("Sort by Address")));
    return desc;
}

}  // namespace qy::browse::lookup
