// The saved-game slot format: element order and texts as written, lists split at their separator
// on the way back, unknown flag texts read as no value, and damaged slots, or slots holding numbers
// no game reaches, refused whole.
#include "roster/save_slot.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/codec/xml.h"

namespace ww::roster {
namespace {

// Two hand-filled players and a controller form the reference slot for most tests here. Writing is
// checked against literal text and against a real XML writer, and reading by comparing the slot
// that comes back. The refusal tests take the good text, damage one spot and look for the name of
// the bad element in the error. ReadSlot returns either a slot or an error text, so each of these
// tests looks at both.
SlotPlayer Ana() {
  SlotPlayer ana;
  ana.playerName = "ANA";
  ana.orientation = "PLUM";
  ana.cultNumber = 1;
  ana.goodOrientation = false;
  ana.alive = true;
  ana.cultGuess = false;
  ana.markedForKill = true;
  // An empty list of numbers and a text list holding one empty piece are both written as an empty
  // element. The text list must be {""} here, because an empty text splits into one empty piece,
  // and a list of no pieces would not compare equal after reading.
  ana.cultsGuessed = {};
  ana.suddenDeath = false;
  ana.partnerGuessed = true;
  ana.playerMarkedForKill = "BELA";
  ana.marked = false;
  ana.marked2 = true;
  ana.marked3 = false;
  ana.markedByCultNum = 1;
  ana.skipPlayer = false;
  ana.partnerGuesses = {"CILI", "BELA"};
  ana.cultGuesses = {""};
  // These labels hold what could go wrong on the way: markup characters, an empty text, a lone
  // line break and a lone space, which an XML reader might drop.
  ana.ui = {"True", "Ana & <Bela>", "", "\n", " ", "Green"};
  return ana;
}

Slot TwoPlayers() {
  Slot slot;
  slot.players.push_back(Ana());
  // Bela starts as a copy, so fields not set below equal Ana's. Texts such as
  // "<MarkedByCultNum>1<" therefore occur twice in the slot.
  SlotPlayer bela = Ana();
  bela.playerName = "BELA";
  bela.orientation = "SANE";
  bela.cultNumber = 0;
  bela.goodOrientation = true;
  bela.cultsGuessed = {0, 1, 0};
  bela.playerMarkedForKill = "";
  bela.partnerGuesses = {""};
  bela.cultGuesses = {"ANA"};
  slot.players.push_back(bela);
  SlotController& c = slot.gameplayManager;
  c.playersToKillFrom = {"ANA", "BELA"};
  c.playerTurn = 3;
  c.correctGuess = true;
  c.dayNum = 2;
  c.killPlayers = false;
  c.nightGuessBool = true;
  c.markForKill = false;
  c.day = false;
  c.suddenDeathBool = false;
  // "null" is an ordinary label text here and must come back as those four letters.
  c.ui = {"False", "True", "Day 2", "null", "", "True"};
  return slot;
}

// The slot of TwoPlayers as written, with the first `from` replaced by `to`.
std::string TwoPlayersWith(const std::string& from, const std::string& to) {
  std::string text = WriteSlot(TwoPlayers());
  // The first match is Ana's where both players have the same text, which is why the errors below
  // name player 1; "<CultsGuessed>0,1,0<" occurs just for Bela and gives player 2. A text that is
  // not found makes replace throw, so a mistyped case can't pass unnoticed.
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(SaveSlot, WritesEveryElementInOrderWithTheTextsOfTheFormat) {
  const std::string text = WriteSlot(TwoPlayers());
  const char* const expected[] = {"<SaveData>",
                                  "<Players>",
                                  "<Player>",
                                  "<PlayerName>ANA</PlayerName>",
                                  "<Orientation>PLUM</Orientation>",
                                  "<CultNumber>1</CultNumber>",
                                  "<GoodOrientation>False</GoodOrientation>",
                                  "<Alive>True</Alive>",
                                  "<CultGuess>False</CultGuess>",
                                  "<MarkedForKill>True</MarkedForKill>",
                                  "<CultsGuessed></CultsGuessed>",
                                  "<SuddenDeath>False</SuddenDeath>",
                                  "<PartnerGuessed>True</PartnerGuessed>",
                                  "<PlayerMarkedForKill>BELA</PlayerMarkedForKill>",
                                  "<Marked>False</Marked>",
                                  "<Marked2>True</Marked2>",
                                  "<Marked3>False</Marked3>",
                                  "<MarkedByCultNum>1</MarkedByCultNum>",
                                  "<SkipPlayer>False</SkipPlayer>",
                                  "<PartnerGuesses>CILI,BELA</PartnerGuesses>",
                                  "<CultGuesses></CultGuesses>",
                                  "<PlayerUI>True|Ana &amp; &lt;Bela&gt;||\n| |Green</PlayerUI>",
                                  "</Player>",
                                  "<PlayerName>BELA</PlayerName>",
                                  "<CultsGuessed>0,1,0</CultsGuessed>",
                                  "<CultGuesses>ANA</CultGuesses>",
                                  "</Players>",
                                  "<GameplayManager>",
                                  "<PlayersToKillFrom>ANA,BELA</PlayersToKillFrom>",
                                  "<PlayerTurn>3</PlayerTurn>",
                                  "<CorrectGuess>True</CorrectGuess>",
                                  "<DayNum>2</DayNum>",
                                  "<KillPlayers>False</KillPlayers>",
                                  "<NightGuessBool>True</NightGuessBool>",
                                  "<MarkForKill>False</MarkForKill>",
                                  "<Day>False</Day>",
                                  "<SuddenDeathBool>False</SuddenDeathBool>",
                                  "<UI>False|True|Day 2|null||True</UI>",
                                  "</GameplayManager>",
                                  "</SaveData>"};
  // Each search starts where the previous piece ended, so the pieces must come in this order, but
  // text between them is allowed. That is why Bela needs only the few elements that differ from
  // Ana's.
  std::size_t at = 0;
  for (const char* piece : expected) {
    const std::size_t found = text.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << " missing or out of order in\n" << text;
    at = found + std::strlen(piece);
  }
}

// The slot text is built by hand; its escaping must be an XML writer's for every byte a name or a
// label can hold (NUL ends a text before it reaches the slot).
TEST(SaveSlot, EscapesEveryByteAsAnXmlWriterDoes) {
  std::string everyByte;
  // From 1 to 255, so control characters and bytes that are not valid UTF-8 are in the text as
  // well as the markup characters.
  for (int byte = 1; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  Slot slot = TwoPlayers();
  slot.players[0].playerName = everyByte;
  pugi::xml_document reference;
  reference.append_child("PlayerName").text().set(everyByte.c_str());
  std::string expected = codec::SaveXml(reference);
  // Drops whatever the writer puts before the element, such as a declaration, to leave the element
  // itself.
  expected = expected.substr(expected.find("<PlayerName>"));
  // PlayerName lies three levels deep at two spaces a level, hence the six spaces in front.
  EXPECT_NE(WriteSlot(slot).find("      " + expected), std::string::npos) << expected;
}

TEST(SaveSlot, ASlotOfNoPlayersWritesAnEmptyPlayersElement) {
  Slot slot = TwoPlayers();
  slot.players.clear();
  // Pins the short form with a space before the slash as well as the indentation.
  EXPECT_NE(WriteSlot(slot).find("<SaveData>\n  <Players />\n  <GameplayManager>\n"), std::string::npos);
}

TEST(SaveSlot, ReadsBackWhatItWrote) {
  const Slot slot = TwoPlayers();
  const SlotRead read = ReadSlot(WriteSlot(slot));
  ASSERT_TRUE(read.slot) << read.error;
  // Compares whole slots, so a field that is written but not read, or read into the wrong place,
  // shows up here.
  EXPECT_EQ(*read.slot, slot);
}

// A text with n separators gives n + 1 pieces: "ANA," gives two, the second empty, and the empty
// text gives one. Dropping empty pieces would shift the labels that follow, since a label is known
// by its place in the list.
TEST(SaveSlot, SplitsListsAtEverySeparatorAndKeepsEmptyPieces) {
  struct Case {
    const char* text;
    char separator;
    std::vector<std::string> pieces;
  } cases[] = {
      {"", ',', {""}},
      {"ANA", ',', {"ANA"}},
      {"ANA,BELA", ',', {"ANA", "BELA"}},
      {"ANA,", ',', {"ANA", ""}},
      {"True||x|y", '|', {"True", "", "x", "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitSlotList(c.text, c.separator), c.pieces);
  }
}

// The format has no escape: what the separators cut comes back cut.
TEST(SaveSlot, ANameWithACommaAndALabelWithABarComeBackSplit) {
  Slot slot = TwoPlayers();
  slot.players[0].partnerGuesses = {"KIS, PISTA"};
  slot.players[0].ui = {"a|b"};
  slot.gameplayManager.playersToKillFrom = {"X,Y"};
  const SlotRead read = ReadSlot(WriteSlot(slot));
  ASSERT_TRUE(read.slot) << read.error;
  // The space after the comma stays with the second piece; splitting does not trim.
  EXPECT_EQ(read.slot->players[0].partnerGuesses, (std::vector<std::string>{"KIS", " PISTA"}));
  EXPECT_EQ(read.slot->players[0].ui, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(read.slot->gameplayManager.playersToKillFrom, (std::vector<std::string>{"X", "Y"}));
}

TEST(SaveSlot, AFlagReadsOnlyFromTrueOrFalse) {
  const struct {
    const char* text;
    SlotFlag flag;
  } cases[] = {
      {"True", true}, {"False", false}, {"true", std::nullopt}, {"1", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The smallest slot that is accepted: the numbers are present, and the flags not under test
    // are left out. A missing flag reads as no value, as the last check shows with
    // GoodOrientation, while a missing number refuses the slot.
    const std::string text =
        std::string("<SaveData><Players><Player><CultNumber>0</CultNumber><Alive>") + c.text +
        "</Alive><MarkedByCultNum>0</MarkedByCultNum></Player></Players><GameplayManager>"
        "<PlayerTurn>0</PlayerTurn><DayNum>1</DayNum><Day>" +
        c.text + "</Day></GameplayManager></SaveData>";
    const SlotRead read = ReadSlot(text);
    ASSERT_TRUE(read.slot) << read.error;
    EXPECT_EQ(read.slot->players[0].alive, c.flag);
    EXPECT_EQ(read.slot->gameplayManager.day, c.flag);
    EXPECT_EQ(read.slot->players[0].goodOrientation, std::nullopt);
  }
}

TEST(SaveSlot, ADamagedSlotIsRefusedWhole) {
  std::string goodPlayer = WriteSlot(TwoPlayers());
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = goodPlayer;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    const char* what;
    std::string text;
    // A part of the message is enough, so the wording may change as long as it still names the
    // element at fault.
    const char* error;
  } cases[] = {
      {"empty", "", "not XML"},
      {"cut short", goodPlayer.substr(0, goodPlayer.size() / 2), "not XML"},
      {"another root", "<players><player seat=\"1\">ANA</player></players>", "SaveData"},
      {"no players", "<SaveData><GameplayManager/></SaveData>", "Players"},
      {"no controller", "<SaveData><Players/></SaveData>", "GameplayManager"},
      {"a turn that is no number", replaced("<PlayerTurn>3<", "<PlayerTurn>three<"), "PlayerTurn \"three\""},
      {"a missing day number", replaced("<DayNum>2</DayNum>", ""), "DayNum"},
      {"a team that is too big", replaced("<CultNumber>1<", "<CultNumber>99999999999<"),
       "player 1: CultNumber"},
      {"a count that is no number", replaced("<CultsGuessed>0,1,0<", "<CultsGuessed>0,x<"), "player 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SlotRead read = ReadSlot(c.text);
    // No slot at all comes back, not even the parts before the damage, so a caller can't go on
    // with half a game.
    EXPECT_FALSE(read.slot);
    EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
  }
}

// Every number is checked against what a game can reach before anything uses it: a day past the
// last would overflow the next morning, a team or a turn past the table would index past its lists.
TEST(SaveSlot, ANumberNoGameReachesIsRefused) {
  // The cases sit on both sides of each limit: day 1,000 is read and 1,001 refused, turn 16 is
  // read and 17 refused, team 6 is read and 7 refused. Zero is too low for a day but is accepted
  // for a turn or a team elsewhere in these tests. A change to a limit has to change its pair of
  // cases here.
  const struct {
    const char* from;
    const char* to;
    const char* error;  // empty: read
  } cases[] = {
      {"<DayNum>2<", "<DayNum>2147483647<", "DayNum \"2147483647\" lies outside 1 to 1000"},
      {"<DayNum>2<", "<DayNum>1001<", "DayNum"},
      {"<DayNum>2<", "<DayNum>0<", "DayNum"},
      {"<DayNum>2<", "<DayNum>1000<", ""},
      {"<PlayerTurn>3<", "<PlayerTurn>17<", "PlayerTurn"},
      {"<PlayerTurn>3<", "<PlayerTurn>-1<", "PlayerTurn"},
      {"<PlayerTurn>3<", "<PlayerTurn>16<", ""},
      {"<CultNumber>1<", "<CultNumber>7<", "player 1: CultNumber"},
      {"<CultNumber>1<", "<CultNumber>6<", ""},
      {"<MarkedByCultNum>1<", "<MarkedByCultNum>-2147483648<", "player 1: MarkedByCultNum"},
      {"<CultsGuessed>0,1,0<", "<CultsGuessed>0,17,0<", "player 2: CultsGuessed \"17\""},
      {"<CultsGuessed>0,1,0<", "<CultsGuessed>16,0<", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    const SlotRead read = ReadSlot(TwoPlayersWith(c.from, c.to));
    EXPECT_EQ(read.slot.has_value(), std::string_view(c.error).empty());
    // For a case that must be read the expected error is empty, and an empty text is found in any
    // string, so the check above does the work there.
    EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
  }
}

TEST(SaveSlot, ASlotOfMorePlayersThanSeatsIsRefused) {
  Slot slot = TwoPlayers();
  // Fills the list up to exactly the number of seats with copies of Ana; this must still be read,
  // and one more must not.
  slot.players.resize(kSlotSeats, slot.players[0]);
  EXPECT_TRUE(ReadSlot(WriteSlot(slot)).slot);
  slot.players.push_back(slot.players[0]);
  EXPECT_EQ(ReadSlot(WriteSlot(slot)).error, "more players than seats");
}

// The refusal goes into a log line, so it quotes a damaged number only in part.
TEST(SaveSlot, ARefusalQuotesLittleOfAHugeText) {
  // 1 << 20 makes a number of 1,048,576 digits, which must be refused without being copied into
  // the message.
  const SlotRead read = ReadSlot(TwoPlayersWith("<DayNum>2<", "<DayNum>" + std::string(1 << 20, '9') + "<"));
  EXPECT_FALSE(read.slot);
  // The output of a failure is cut to 200 characters, or the test would itself print the huge
  // text.
  EXPECT_LT(read.error.size(), 100u) << read.error.substr(0, 200);
}

}  // namespace
}  // namespace ww::roster
