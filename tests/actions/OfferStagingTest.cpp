#include <gtest/gtest.h>

#include "OfferDesk.h"

namespace nimbo {
namespace {

using testing::offerOf;

class OfferStagingTest : public testing::OfferDesk {
protected:
    void SetUp() override {
        OfferDesk::SetUp();
        control("AXButton", "Settings", {{120, 120}, {100, 30}});
        control("AXButton", "Delete account", {{240, 120}, {140, 30}});
        control("AXButton", "Deleted items", {{400, 120}, {140, 30}});
        auto search = control("AXTextField", "Search", {{120, 200}, {300, 30}});
        search->attributes["AXValue"] = std::string("");
        auto link = control("AXLink", "Docs", {{120, 260}, {80, 20}});
        link->attributes["AXURL"] = platform::AXUrl{"https://docs.example.com/start"};
        auto note = control("AXStaticText", "Quarterly totals", {{120, 300}, {200, 20}});
        ids = list(3);
    }
    Json proposeOn(const std::string& name, const Json& body) {
        auto withTarget = body;
        withTarget["elementId"] = ids.at(name);
        return propose(offerOf("o", withTarget, 3));
    }
    static Json refusal(const std::string& why) { return Json{{"ok", false}, {"why", why}}; }
    static Json heldWith(const Json& detail) { return Json{{"ok", true}, {"detail", detail}}; }

    std::map<std::string, std::string> ids;
};

TEST_F(OfferStagingTest, MalformedProposalsAreNoOffer) {
    for (const Json& bad : {Json("press"), Json::object(), Json{{"id", 1}, {"offer", {{"do", "copy"}}}},
                            Json{{"id", "a"}, {"offer", "copy"}}, Json{{"id", "a"}, {"offer", {{"do", 3}}}}}) {
        EXPECT_EQ(propose(bad), refusal("no offer")) << bad;
    }
    EXPECT_EQ(propose(offerOf("a", {{"do", "launch"}})), refusal("I can't do that"));
    EXPECT_FALSE(Actions::held());
}

TEST_F(OfferStagingTest, TypeNeedsOneLineOfAtMostFourHundredCharactersAndAFieldOnScreen) {
    // Characters as the user counts them: a family emoji is one.
    std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    std::string four00;
    for (int i = 0; i < 400; ++i) four00 += family;
    EXPECT_EQ(proposeOn("Search", {{"do", "type"}, {"text", four00}}), heldWith(nullptr));
    EXPECT_EQ(Actions::held()->text, four00);
    EXPECT_EQ(proposeOn("Search", {{"do", "type"}, {"text", four00 + "x"}}), refusal("nothing to type"));
    EXPECT_FALSE(Actions::held());
    for (const std::string breaks : {"\n", "\v", "\f", "\r", "\u0085", "\u2028", "\u2029"}) {
        EXPECT_EQ(proposeOn("Search", {{"do", "type"}, {"text", "one" + breaks + "two"}}), refusal("nothing to type"));
    }
    EXPECT_EQ(proposeOn("Search", {{"do", "type"}, {"text", ""}}), refusal("nothing to type"));
    EXPECT_EQ(proposeOn("Settings", {{"do", "type"}, {"text", "hi"}}), refusal("that field isn't on screen any more"));
    EXPECT_EQ(propose(offerOf("o", {{"do", "type"}, {"text", "hi"}})), refusal("that field isn't on screen any more"));
    // An id of a capture that was never listed, or of no whole capture, names nothing.
    const Json search{{"do", "type"}, {"text", "hi"}, {"elementId", ids.at("Search")}};
    EXPECT_EQ(propose(offerOf("o", search, 9)), refusal("that field isn't on screen any more"));
    auto fraction = offerOf("o", search);
    fraction["capture"] = 3.5;
    EXPECT_EQ(propose(fraction), refusal("that field isn't on screen any more"));
    fraction["capture"] = 3.0;
    EXPECT_EQ(propose(fraction), heldWith(nullptr));
}

TEST_F(OfferStagingTest, CopyTakesTheTextElseWhatTheTargetHoldsElseItsName) {
    EXPECT_EQ(propose(offerOf("o", {{"do", "copy"}, {"text", "hello"}})), heldWith("hello"));
    EXPECT_EQ(proposeOn("Docs", {{"do", "copy"}}), heldWith("https://docs.example.com/start"));
    EXPECT_EQ(proposeOn("Quarterly totals", {{"do", "copy"}}), heldWith("Quarterly totals"));
    EXPECT_EQ(Actions::held()->text, "Quarterly totals");
    EXPECT_EQ(propose(offerOf("o", {{"do", "copy"}})), refusal("nothing to copy"));
    EXPECT_EQ(propose(offerOf("o", {{"do", "copy"}, {"text", ""}})), refusal("nothing to copy"));
    EXPECT_EQ(propose(offerOf("o", {{"do", "copy"}, {"text", std::string(2001, 'a')}})), refusal("nothing to copy"));
    EXPECT_EQ(propose(offerOf("o", {{"do", "copy"}, {"text", std::string(2000, 'a')}}))["ok"], true);
}

TEST_F(OfferStagingTest, OpenTakesOnlyPlainWebAddresses) {
    EXPECT_EQ(propose(offerOf("o", {{"do", "open"}, {"url", "https://example.com/a?b=c"}})),
              heldWith("https://example.com/a?b=c"));
    EXPECT_EQ(Actions::held()->url, "https://example.com/a?b=c");
    for (const std::string bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/x",
                                  "https://user:secret@example.com/", "https://user@example.com/", "http://intranet/",
                                  "http://localhost:3005/", "example.com", "https://exa mple.com", "https:///", ""}) {
        EXPECT_EQ(propose(offerOf("o", {{"do", "open"}, {"url", bad}})), refusal("not a web address")) << bad;
    }
    EXPECT_EQ(propose(offerOf("o", {{"do", "open"}})), refusal("not a web address"));
}

TEST_F(OfferStagingTest, DestructiveNamesAreTheirsToPressWholeWordsOnly) {
    EXPECT_EQ(proposeOn("Delete account", {{"do", "press"}}), refusal("that one's yours to press"));
    EXPECT_EQ(proposeOn("Deleted items", {{"do", "press"}}), heldWith(nullptr));
    EXPECT_EQ(proposeOn("Settings", {{"do", "press"}}), heldWith(nullptr));
    EXPECT_EQ(Actions::held()->target->name, "Settings");
    // A label is not a control, and no target is nothing to press.
    EXPECT_EQ(proposeOn("Quarterly totals", {{"do", "press"}}), refusal("I can only press a control I can name"));
    EXPECT_EQ(propose(offerOf("o", {{"do", "press"}})), refusal("I can only press a control I can name"));

    const auto& theirs = Actions::theirs();
    for (const std::string name : {"Sign out", "Log out", "Signout", "LOGOUT", "Confirm order", "Send", "Check out",
                                   "Cancel subscription", "Pay now", "Move to trash", "force push"}) {
        EXPECT_TRUE(std::regex_search(name, theirs)) << name;
    }
    for (const std::string name : {"Settings", "Forward", "Share", "Postpone", "Ordering", "Deleted items", "Cancel",
                                   "Sender", "Replying", "Reorder", "Outpost"}) {
        EXPECT_FALSE(std::regex_search(name, theirs)) << name;
    }
}

TEST_F(OfferStagingTest, ClaudeScrollAgentsAndAskClaudeBounds) {
    EXPECT_EQ(propose(offerOf("o", {{"do", "claude"}, {"prompt", "short"}})), refusal("nothing to tell Claude"));
    // Without the command-line tool nothing can be handed to it.
    EXPECT_EQ(propose(offerOf("o", {{"do", "claude"}, {"prompt", "fix the failing test please"}})),
              refusal("Claude Code isn't installed"));

    EXPECT_EQ(propose(offerOf("o", {{"do", "ask-claude"}, {"prompt", std::string(11, 'a')}})),
              refusal("nothing to ask Claude"));
    EXPECT_EQ(propose(offerOf("o", {{"do", "ask-claude"}, {"prompt", std::string(4001, 'a')}})),
              refusal("nothing to ask Claude"));
    EXPECT_EQ(propose(offerOf("o", {{"do", "ask-claude"}, {"prompt", std::string(12, 'a')}})), heldWith("claude.ai"));

    EXPECT_EQ(propose(offerOf("o", {{"do", "scroll"}, {"find", "ab"}})), refusal("nothing to scroll to"));
    EXPECT_EQ(propose(offerOf("o", {{"do", "scroll"}, {"find", std::string(201, 'a')}})),
              refusal("nothing to scroll to"));
    EXPECT_EQ(propose(offerOf("o", {{"do", "scroll"}, {"find", "abc"}})), heldWith("abc"));

    EXPECT_EQ(propose(offerOf("o", {{"do", "agents"}, {"path", "/agents?a=abc_1"}})), heldWith(nullptr));
    EXPECT_EQ(propose(offerOf("o", {{"do", "agents"}, {"path", "/agents"}})), heldWith(nullptr));
    for (const std::string& bad :
         std::vector<std::string>{"/agents?a=", "/agents/x", "/agents?a=abc&b=1", "/agents?a=abc\n", "agents",
                                  "/agents?a=" + std::string(300, 'a')}) {
        EXPECT_EQ(propose(offerOf("o", {{"do", "agents"}, {"path", bad}})), refusal("not one of nimbo's pages")) << bad;
    }
}

TEST_F(OfferStagingTest, TapIsOnlyExactlyTrueAndTheOfferRemembersWhenItWasHeld) {
    sim.advance(4.0);
    propose(offerOf("o", {{"do", "copy"}, {"text", "x"}}, std::nullopt, true));
    ASSERT_TRUE(Actions::held());
    EXPECT_TRUE(Actions::held()->tap);
    EXPECT_EQ(Actions::held()->at, sim.now());
    EXPECT_EQ(Actions::held()->id, "o");
    EXPECT_EQ(Actions::held()->kind, "copy");
    auto withTextTap = offerOf("o", {{"do", "copy"}, {"text", "x"}});
    withTextTap["tap"] = "true";
    propose(withTextTap);
    EXPECT_FALSE(Actions::held()->tap);
}

TEST_F(OfferStagingTest, AStagingOvertakenByANewerProposalOrAClearHasGone) {
    invoke(overlay(), "nimbo:offer", offerOf("first", {{"do", "copy"}, {"text", "one"}}), 1);
    invoke(overlay(), "nimbo:offer", offerOf("second", {{"do", "copy"}, {"text", "two"}}), 2);
    settle();
    EXPECT_EQ(answer(overlay(), 1), refusal("that offer has gone"));
    EXPECT_EQ(answer(overlay(), 2), heldWith("two"));
    EXPECT_EQ(Actions::held()->id, "second");

    invoke(overlay(), "nimbo:offer", offerOf("third", {{"do", "copy"}, {"text", "three"}}), 3);
    send(overlay(), "nimbo:offer-clear", std::nullopt);
    settle();
    EXPECT_EQ(answer(overlay(), 3), refusal("that offer has gone"));
    EXPECT_FALSE(Actions::held());

    // A new proposal drops the held one before it is judged.
    propose(offerOf("fourth", {{"do", "copy"}, {"text", "four"}}), overlay(), 4);
    invoke(overlay(), "nimbo:offer", offerOf("fifth", {{"do", "launch"}}), 5);
    EXPECT_FALSE(Actions::held());
}

TEST_F(OfferStagingTest, AnOfferWithoutAnIdToAnswerIsNotTakenUp) {
    propose(offerOf("kept", {{"do", "copy"}, {"text", "one"}}));
    send(overlay(), "nimbo:offer", offerOf("sent", {{"do", "copy"}, {"text", "two"}}));
    settle();
    EXPECT_EQ(Actions::held()->id, "kept");
}

}  // namespace
}  // namespace nimbo
