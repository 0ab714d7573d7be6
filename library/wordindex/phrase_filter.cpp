// The phrase filter: the word index knows which words a message holds but not where, so the
// messages that hold every phrase word are read once more and tested for the words in order.

#include <memory>
#include <string>

#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/wordindex/pro_search.h"
#include "runtime/core/error.h"
#include "runtime/ui/dialogs.h"

namespace qy::wordindex {

bool HoldsPhrase(std::string_view text, const rt::Queue<PhraseWordQRow>& phrase) {
    const std::size_t words = phrase.records();
    if (words == 0) return false;
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    Lexer lexer(text.substr(0, n));
    Token t;
    std::size_t j = 1;
    rt::Str<kWordSize> word;
    while (lexer.next(t)) {
        const std::string_view token = text.substr(t.first - 1, t.size());
        // A token longer than a stored word never equals one.
        const bool fits = token.size() <= kWordSize;
        if (fits) UpperWord(token, word);
        bool equal = fits && word == phrase[j].WSWORD;
        if (!equal && j != 1) {
            j = 1;
            equal = fits && word == phrase[1].WSWORD;
        }
        if (equal && ++j > words) return true;
    }
    return false;
}

}  // namespace qy::wordindex

void PhraseFilter(const rt::Queue<PhraseWordQRow>& phrase, rt::Queue<SearchIdQRow>& ids, std::uint8_t kind) {
    using qy::wordindex::HoldsPhrase;
    const bool mail = kind == 2;
    OP_CLOSE(1, TABLE::MsgText);
    if (mail) OP_CLOSE(1, TABLE::Mail);
    // The texts come apart from the buffer, which keeps the caller's loaded message as it was;
    // the reads share one read transaction of each file.
    const auto loaded = std::make_unique<MsgTextBuffer>(TXT);
    std::string text;
    {
        const rt::ReadTogether reads =
            mail ? rt::ReadTogether{&MsgText, &Mail} : rt::ReadTogether{&MsgText, &MsgNmbr, &Threads};
        for (std::size_t i = ids.records(); i >= 1; --i) {
            const std::uint32_t id = ids[i].SYSID;
            bool keep = false;
            TXT.MSGNUMBER = id;
            MsgText.getText(MsgTextBuffer::IdKey, 0, text);
            const bool hasText = rt::errorCode() == 0;
            if (hasText && (kind == 1 || kind == 3)) {
                MSG.MSGNUMBER = id;
                MsgNmbr.get(MsgNmbrBuffer::IdKey);
                if (rt::errorCode() == 0) {
                    THR.THREADNUMBER = MSG.THREADNUMBER;
                    Threads.get(ThreadsBuffer::ThreadKey);
                    if (rt::errorCode() == 0) keep = HoldsPhrase(THR.HEADING.view(), phrase);
                }
                // A text without its header is tested as a mail text is.
                if (!keep) keep = HoldsPhrase(text, phrase);
            } else if (hasText && mail) {
                MAI.MAILID = id;
                Mail.get(MailBuffer::IdKey);
                if (rt::errorCode() == 0) keep = HoldsPhrase(MAI.SUBJECT.view(), phrase);
                if (!keep) keep = HoldsPhrase(text, phrase);
            }
            if (!keep) ids.erase(i);
        }
    }
    TXT = *loaded;
    rt::clearError();
    OP_CLOSE(0, TABLE::MsgText);
    if (mail) OP_CLOSE(0, TABLE::Mail);
    if (ids.records() == 0)
        rt::MESSAGE("No documents contain the phrase. Sorry!", "Try again", rt::icon::Exclamation);
}
