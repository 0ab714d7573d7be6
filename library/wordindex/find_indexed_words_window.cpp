// FindIndexedWords: the word finder's dialog. It closes itself once its words were scanned.

#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/wordindex/find_indexed_words.h"
#include "library/wordindex/pro_search_windows.h"
#include "runtime/ui/builder.h"
#include "runtime/ui/ui.h"

namespace {

using namespace qy::wordindex;

}  // namespace

// The degree prompt, its spin box and "Next" start hidden, in step with the defaults of
// FinderControls, until show() applies the rules.
rt::WindowDesc qy::wordindex::FinderWindow(FinderVars& v) {
    using namespace rt::build;
    return window("Find one or more Indexed Words", {0, 0, 230, 112})
        .system()
        .help("~Professional_Search")
        .add(group(kFwGroup, " Indexed Words(s) Separated by a Space: ", {5, 4, 220, 82})
                 .add(entry(kFwText, {12, 16, 206, 11}, "@s40").use(v.text))
                 .add(check(kFwWhole, "  Whole Word Only?", {12, 32, 100, 10}).use(v.whole))
                 .add(check(kFwSoundex, " Soundex?", {12, 44, 100, 10}).use(v.soundex))
                 .add(check(kFwStarts, " Starts With...?", {12, 56, 100, 10}).use(v.starts))
                 .add(check(kFwApprox, " Approximate Match?", {118, 32, 100, 10}).use(v.approx))
                 .add(check(kFwPhrase, " Phrase Search", {118, 44, 100, 10}).use(v.phrase))
                 .add(prompt(kFwDegreePrompt, "Degree of Mismatch:", {118, 58, 70, 10}).hide().disable())
                 .add(spin(kFwDegree, {190, 57, 28, 11}, "@n1", 1, 5).use(v.degree).hide().disable()))
        .add(button(kFwOk, "OK", {60, 92, 45, 14}).defaultButton())
        .add(button(kFwNext, "Next", {110, 92, 45, 14}).hide())
        .add(button(kFwCancel, "Cancel", {160, 92, 45, 14}));
}

namespace {

using namespace qy::wordindex;

// Sets every state on each call instead of tracking changes, so the window cannot drift from c.
// The properties are negative: an enabled control gets Disable 0.
void show(rt::Window& win, const FinderControls& c) {
    const auto on = [&](int feq, bool enabled) { win.setProp(feq, rt::prop::Disable, enabled ? 0 : 1); };
    on(kFwWhole, c.wholeWord);
    on(kFwSoundex, c.soundex);
    on(kFwStarts, c.startsWith);
    on(kFwApprox, c.approximate);
    on(kFwPhrase, c.phrase);
    for (int feq : {kFwDegreePrompt, kFwDegree}) {
        on(feq, c.degree);
        win.setProp(feq, rt::prop::Hide, c.degree ? 0 : 1);
    }
    win.setProp(kFwNext, rt::prop::Hide, c.next ? 0 : 1);
}

// Takes a snapshot for the rules, which work on plain options and know nothing of the window.
FinderOptions options(const FinderVars& v) {
    FinderOptions o;
    o.wholeWord = v.whole != 0;
    o.soundex = v.soundex != 0;
    o.startsWith = v.starts != 0;
    o.approximate = v.approx != 0;
    o.phrase = v.phrase != 0;
    o.degree = v.degree;
    o.text = v.text.str();
    return o;
}

// Writes back only the check boxes. The rules and FinderOk may change those, for example Soundex
// clearing Approximate, but they leave degree and text alone.
void store(FinderVars& v, const FinderOptions& o) {
    v.whole = o.wholeWord;
    v.soundex = o.soundex;
    v.starts = o.startsWith;
    v.approx = o.approximate;
    v.phrase = o.phrase;
}

}  // namespace

void FindIndexedWords(rt::Queue<HitPtrQRow>& hits, rt::File& wordList, const rt::Queue<DatFieldQRow>& fields,
                      SearchState& state, rt::Queue<PhraseWordQRow>& phrase, DatFileDesc& desc) {
    GlobalRequest = 0;
    GlobalResponse = 0;
    std::uint8_t result = 2;
    // FinderOk looks words up in StopWords, so the table stays open for the whole dialog and is
    // closed on both ways out.
    OP_CLOSE(1, TABLE::StopWords);
    // Declared before the window, so the fields its controls use outlive it.
    FinderVars v;
    v.phrase = state.PHRASEMODE;
    FinderControls c;
    if (RefreshDatHeader(wordList, desc) != 1) {
        rt::MESSAGE("Search Initialization Failed!", "Search Failure", rt::icon::Exclamation);
        OP_CLOSE(0, TABLE::StopWords);
        GlobalResponse = 2;
        return;
    }
    // A phrase search can be continued only when it was the last mode and a position is saved;
    // then its text returns and "Next" gets the focus.
    const bool continues = state.PHRASEMODE == 1 && state.positionSaved();
    if (continues) v.text = state.SEARCHSTRING;
    rt::Window win(FinderWindow(v));
    win.open();
    FinderOptions o = options(v);
    // Run once before the first display, so a phrase mode carried over from the last search
    // already has its boxes fixed. store() then brings the forced values into v for the controls
    // to show.
    ApplyPhraseRule(o, c, state.positionSaved());
    store(v, o);
    show(win, c);
    rt::DISPLAY();
    rt::SELECT(continues ? kFwNext : kFwText);
    // The dialog steps aside for the scan's progress window; it closes after any scan.
    const FinderScan scan = [&](rt::Queue<HitPtrQRow>& h, const ScanRequest& r) {
        win.setProp(0, rt::prop::Hide, 1);
        // FindKeyword also returns 1 when the user cancels, so GlobalResponse must be 1 as well
        // for the scan to count as complete.
        return FindKeyword(h, desc, fields, r) == 1 && GlobalResponse == 1;
    };
    while (win.accept()) {
        if (rt::EVENT() == rt::event::CloseWindow) win.close();
        if (rt::EVENT() != rt::event::Accepted) continue;
        rt::UPDATE();
        // The options are rebuilt from v for each accepted control, so whatever a rule changes
        // lasts only because store() writes it back below. The update has to come first, or the
        // rules would see old values.
        o = options(v);
        switch (rt::FIELD()) {
            case kFwSoundex:
                ApplySoundexRule(o, c);
                break;
            case kFwApprox:
                ApplyApproximateRule(o, c);
                break;
            case kFwPhrase:
                ApplyPhraseRule(o, c, state.positionSaved());
                break;
            case kFwText:
                ApplyStarRule(o, c);
                break;
            case kFwNext:
                // Succeeds without a scan: hits, phrase and the search state stay as they were for
                // the caller to go on with.
                result = 1;
                win.close();
                break;
            case kFwCancel:
                win.close();
                break;
            case kFwOk: {
                // FinderOk may switch the phrase option off when a word has no hits; o is passed
                // by reference so that store() carries this to the box.
                const FinderOutcome out = FinderOk(o, hits, phrase, state, scan);
                result = out.result;
                if (out.close) {
                    win.close();
                } else if (out.focusEntry) {
                    rt::SELECT(kFwText);
                }
                break;
            }
        }
        store(v, o);
        show(win, c);
        rt::DISPLAY();
    }
    OP_CLOSE(0, TABLE::StopWords);
    // Set last, because each scan leaves its own answer in GlobalResponse. Closing the window or
    // "Cancel" keeps the initial 2.
    GlobalResponse = result;
}
