/*
 * Copies the period and filters between the lines state and the selector dialog; going back, the
 * three code combos are cut to the value before the arrow.
 */
#include "BankLineSelection.h"

#include "BankLinesState.h"
#include "ValueBeforeArrow.h"

BankLineSelection BankLineSelection::fromState(const BankLinesState &state)
{
    BankLineSelection selection;
    selection.start = state.BankPeriodStart;
    selection.end = state.BankPeriodEnd;
    selection.holderText = state.BankHolderFilter;
    selection.okpoText = state.BankOkpoFilter;
    selection.accountText = state.BankAccountFilter;
    selection.agentOkpoText = state.BankAgentOkpoFilter;
    return selection;
}

void BankLineSelection::applyTo(BankLinesState &state) const
{
    state.BankPeriodStart = start;
    state.BankPeriodEnd = end;
    state.BankHolderFilter = holderText;
    // The holder is kept whole because its items carry no arrow.
    state.BankOkpoFilter = ValueBeforeArrow(okpoText);
    state.BankAccountFilter = ValueBeforeArrow(accountText);
    state.BankAgentOkpoFilter = ValueBeforeArrow(agentOkpoText);
}
