#pragma once
// The lookups of the browses' filter entries: a section, a thread, an indexed word or a person of
// the active database by typed text, each with its selection list. Every lookup runs on the
// caller's thread (a procedure thread of the runtime with the settings loaded), opens its table
// itself and closes it before it returns; the lists are modal. A typed text reaches a table only
// as a key value.
//
// `listMode` 1: the user pressed the lookup button and wants the list; 0: the entry was accepted
// and the text is to be resolved without a list when it names one record. The result is 1 when a
// record was resolved or chosen (or a blank text accepted with `listMode` 0), 0 when the list was
// left without a choice. Before a list opens the outputs already hold the nearest record (the
// first that begins with the text, else the last before it in key order, else a cleared one), and
// they keep it when the list is cancelled.

#include <cstddef>
#include <cstdint>

#include "runtime/core/str.h"

// Sections by number and description: the text is "nn description" (two digits with a leading
// zero, a blank, SEC.DESCRIPTION); the typed text's first two characters are taken as the number.
// Outputs SEC.SECSYSID, the section text and SEC.MSGCOUNT.
std::uint8_t SectionLookup(std::uint32_t& id, std::size_t length, char* text, std::uint32_t& count,
                           std::uint8_t listMode);
// Threads by heading (THR.AlphaKey, its first 10 characters). Outputs THR.THREADNUMBER,
// THR.HEADING and THR.MSGCOUNT.
std::uint8_t ThreadLookup(std::uint32_t& id, std::size_t length, char* text, std::uint32_t& count,
                          std::uint8_t listMode);
// Words of the word index (WordList). Outputs WOR.WORDID, WOR.THEWORD and WOR.WORDCOUNT.
std::uint8_t WordLookup(std::uint32_t& id, std::size_t length, char* text, std::uint32_t& count,
                        std::uint8_t listMode);
// Persons by identifier and last name: a known `id` whose names still match resolves (the list
// opens with `listMode` 1); with `id` 0 a unique last-name prefix resolves even with `listMode` 1.
// A known `id` with a blank last name and `listMode` 0 clears the identifier and both names.
// Outputs PER.PERSONID, PER.LASTNAME, PER.FIRSTNAME, PER.FROMCOUNT (sent) and PER.TOCOUNT
// (received).
std::uint8_t PersonLookup(std::uint32_t& id, rt::Str<25>& lastName, rt::Str<25>& firstName,
                          std::uint32_t& sent, std::uint32_t& received, std::uint8_t listMode);

template <std::size_t N>
std::uint8_t SectionLookup(std::uint32_t& id, rt::Str<N>& text, std::uint32_t& count, std::uint8_t listMode) {
    return SectionLookup(id, N, text.data(), count, listMode);
}
template <std::size_t N>
std::uint8_t ThreadLookup(std::uint32_t& id, rt::Str<N>& text, std::uint32_t& count, std::uint8_t listMode) {
    return ThreadLookup(id, N, text.data(), count, listMode);
}
template <std::size_t N>
std::uint8_t WordLookup(std::uint32_t& id, rt::Str<N>& text, std::uint32_t& count, std::uint8_t listMode) {
    return WordLookup(id, N, text.data(), count, listMode);
}

// The selection lists, opened at the record in the table's buffer (the table open, as the lookup
// leaves it). Enter or a double click takes the current row into the outputs and returns 1;
// Escape returns 0 and leaves them alone. GlobalResponse 1 chosen, 2 not. The status keys (Delete,
// Shift+D, Shift+K, Shift+N) mark the listed section, thread or person (persons only in a mail
// database).
std::uint8_t SelectSection(std::uint32_t& id, std::size_t length, char* text, std::uint32_t& count);
std::uint8_t SelectThread(std::uint32_t& id, std::size_t length, char* text, std::uint32_t& count);
std::uint8_t SelectIndexedWord(std::uint32_t& id, std::size_t length, char* text, std::uint32_t& count);
// Opens at the person `id` when it is not 0, else at the record in the buffer; sorts by last name
// or address.
std::uint8_t SelectPerson(std::uint32_t& id, rt::Str<25>& lastName, rt::Str<25>& firstName,
                          std::uint32_t& sent, std::uint32_t& received);
