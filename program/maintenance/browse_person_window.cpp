// The window of BrowsePerson, the person list.

#include "program/maintenance/person_windows.h"
#include "runtime/ui/list.h"

namespace qy::maintenance {

// Only describes the window; the caller opens it and fills the queue. The list reads its rows from
// the queue passed in by reference. It also offers them for dragging under the id "PERSON", the
// same id the list in MergePersonsWindow accepts, so the two strings have to stay equal.
rt::WindowDesc BrowsePersonWindow(rt::Queue<PersonRow>& rows) {
    using namespace rt::build;
    using R = PersonRow;
    // Four columns, in the same order as the fields given to the list below, so a column and its
    // field have to be moved together. The widths add up to 95 + 120 + 45 + 45 = 305 and fit the
    // 318 units of the list.
    constexpr const char* kFormat =
        "95L(2)|M~Name~L(2)@s35@120L(2)|M~Address~L(2)@s60@45R(2)|M~Msg Sent~C(0)@n6@"
        "45R(2)|M~Msg Rec.~C(0)@n6@";
    // The list is added to the window and not to a tab, so both tabs show the same one. It ends at
    // 6 + 318 = 324, inside the sheet, which ends at 328.
    return window(" Forum Members [0]", {0, 0, 330, 190})
        .system()
        .resizable()
        .maxBox()
        .minSize(152, 86)
        .help("~Forum_Members")
        .add(sheet(kPerSheet, {2, 2, 326, 166})
                 .add(tab(kPerNameTab, "By Last&Name").tip("Sort by lastname"))
                 .add(tab(kPerAddressTab, "By &Address").tip("Sort by CIS adress")))
        .add(list(kPerList, {6, 18, 318, 146}, kFormat)
                 .from(rows, rt::fields(&R::NAME, &R::ADDRESS, &R::FROMCOUNT, &R::TOCOUNT))
                 .imm()
                 .vscroll()
                 .dragId("PERSON"))
        .add(button(kPerShowAlias, "Show &Alias", {6, 172, 56, 14}).tip("Show related alias addresses"))
        .add(button(kPerMerge, "&Merge", {66, 172, 56, 14}).tip("Open merge duplicates window"))
        .add(button(kPerShowMsg, "&Show msg", {208, 172, 56, 14}).tip("Show messages for this sender"))
        .add(button(kPerUpdate, "&Update", {268, 172, 56, 14}).tip("Change first and last name"));
}

// The entry works directly on the caller's string. The list draws on AliasQueue, which is shared
// and not passed in, so it has to hold the right rows for this address.
rt::WindowDesc ShowAliasWindow(rt::Str<60>& address) {
    using namespace rt::build;
    return window(" Show Alias Address Strings", {0, 0, 220, 150})
        .system()
        .resizable()
        .minSize(158, 86)
        .add(group(kAliasOwnerGroup, " Current address for ", {4, 3, 212, 28}).boxed())
        .add(entry(kAliasAddress, {10, 14, 200, 11}, "@s60").use(address).readOnly())
        .add(group(kAliasGroup, " Alias addresses ", {4, 34, 212, 94}).boxed())
        .add(list(kAliasList, {10, 46, 200, 78}, "120L(2)|M~~L(2)@s60@")
                 .from(AliasQueue, rt::fields(&AliasRow::ADDRESS))
                 .vscroll())
        .add(button(kAliasSwap, "Swap", {120, 132, 45, 14})
                 .tip("Swap highlighted address with the current one"))
        .add(button(kAliasOk, "OK", {170, 132, 45, 14}).tip("Save address change"));
}

rt::WindowDesc MergePersonsWindow(rt::Queue<MergeRow>& rows) {
    using namespace rt::build;
    using R = MergeRow;
    // The asterisk in a column means that four colour fields follow its text field. Three columns
    // therefore take 3 * 5 = 15 fields, and leaving one out below would shift all that come after
    // it.
    constexpr const char* kFormat =
        "30L(2)|M*~Status~C(0)@s6@90L(2)|M*~Name~C(0)@s40@90L(2)|M*~Address~C(0)@s50@";
    return window(" Merge duplicate persons", {0, 0, 240, 160})
        .system()
        .resizable()
        .minSize(158, 86)
        .help("~Forum_Members")
        .add(group(kMergeGroup, " Duplicate persons that should be merged ", {4, 3, 232, 124}).boxed())
        .add(list(kMergeList, {10, 15, 220, 108}, kFormat)
                 .from(rows, rt::fields(&R::STATUS, &R::S_NFG, &R::S_NBG, &R::S_SFG, &R::S_SBG, &R::NAME,
                                        &R::N_NFG, &R::N_NBG, &R::N_SFG, &R::N_SBG, &R::ADDRESS, &R::A_NFG,
                                        &R::A_NBG, &R::A_SFG, &R::A_SBG))
                 .vscroll()
                 .dropId("PERSON"))
        .add(button(kMergeKeep, "&Keep", {90, 132, 45, 14}).tip("Keep highlighted person"))
        .add(button(kMergeRemove, "&Remove", {140, 132, 45, 14}).tip("Remove highlighted person fron merge"))
        .add(button(kMergeMerge, "&Merge", {190, 132, 45, 14}).tip("Merge selected persons"));
}

}  // namespace qy::maintenance
