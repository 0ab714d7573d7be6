// The "Database Selection" window: the database list in two sort orders.

#include "program/frame/database_selection.h"
#include "runtime/core/keys.h"
#include "runtime/ui/events.h"
#include "runtime/ui/list.h"

namespace frame {

// Describes a resizable window in which a single list, bound to the caller's queue, serves both
// sort orders. The two tabs hold no controls of their own; the list is added to the window beside
// the sheet, so changing tabs leaves the same list in place. Nothing here fills or sorts the rows
// or acts on the alerted keys.
rt::WindowDesc ChangeForumWindow(rt::Queue<ForumRow>& rows) {
    using namespace rt::build;
    using R = ForumRow;
    // The columns pair with the fields bound below by position. Each `*` makes a column take its
    // text and then four colours, so six columns use 30 fields; a field added, dropped or moved on
    // one side only shifts all that follow. `@s40@` shows at most 40 of DESCRIPTION's 100
    // characters, while `@s11@` fits "F" and ten digits.
    constexpr const char* kFormat =
        "90L(2)|M*~Database~@s40@"
        "35L(2)|M*~Type~@s9@"
        "25L(2)|M*~Directory~@s11@"
        "35R(2)|M*~Msg~C(0)@n6@"
        "45L(2)|M*~Counted~C(0)@s3@"
        "45L(2)|M*~Import~C(0)@s3@";
    return window(" Database Selection", {0, 0, 289, 158})
        .child()
        .system()
        .resizable()
        .maxBox()
        .minSize(180, 85)
        .icon("QUI7.ICO")
        .help("~Selecting_a_database")
        .add(sheet(kSortSheet, {2, 2, 285, 152})
                 .add(tab(kByNameTab, "By Database Name"))
                 .add(tab(kByDirectoryTab, "By Directory Name")))
        .add(list(kForumList, {5, 20, 279, 132}, kFormat)
                 .from(rows, rt::fields(&R::DESCRIPTION, &R::DESCRIPTION_NFG, &R::DESCRIPTION_NBG,
                                        &R::DESCRIPTION_SFG, &R::DESCRIPTION_SBG, &R::DBTYPE, &R::DBTYPE_NFG,
                                        &R::DBTYPE_NBG, &R::DBTYPE_SFG, &R::DBTYPE_SBG, &R::DIRNAMN,
                                        &R::DIRNAMN_NFG, &R::DIRNAMN_NBG, &R::DIRNAMN_SFG, &R::DIRNAMN_SBG,
                                        &R::MSGCOUNT, &R::MSGCOUNT_NFG, &R::MSGCOUNT_NBG, &R::MSGCOUNT_SFG,
                                        &R::MSGCOUNT_SBG, &R::COUNTSTRING, &R::COUNTSTRING_NFG,
                                        &R::COUNTSTRING_NBG, &R::COUNTSTRING_SFG, &R::COUNTSTRING_SBG,
                                        &R::ALLOWIMPORT, &R::ALLOWIMPORT_NFG, &R::ALLOWIMPORT_NBG,
                                        &R::ALLOWIMPORT_SFG, &R::ALLOWIMPORT_SBG))
                 .imm()
                 .vscroll()
                 .tip("Right click to change import status")
                 .msg("Browsing databases")
                 .alert(rt::key::kDelete)
                 .alert(rt::key::shift(rt::key::letter('D')))
                 .alert(rt::key::shift(rt::key::letter('K')))
                 .alert(rt::key::shift(rt::key::letter('N')))
                 .alert(rt::key::kMouseRight));
}

}  // namespace frame
