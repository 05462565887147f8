#pragma once
// The behaviour-tree library in one include. A tree is built from nested nodes:
//
//   auto tree = std::make_unique<Root>(blackboard,
//       std::make_unique<Service>([&] { Refresh(); },
//           std::make_unique<Selector>(
//               std::make_unique<BlackboardCondition>("InRange", Operator::IsEqual, true,
//                   std::make_unique<Action>([&] { Attack(); })),
//               std::make_unique<WaitUntilStopped>())));
//   tree->Start();
//
// and the game advances Clock::Shared() once per frame with the scaled frame time.
#include "platform/behaviour_tree/Action.h"
#include "platform/behaviour_tree/Blackboard.h"
#include "platform/behaviour_tree/BlackboardCondition.h"
#include "platform/behaviour_tree/Clock.h"
#include "platform/behaviour_tree/Composites.h"
#include "platform/behaviour_tree/Cooldown.h"
#include "platform/behaviour_tree/Node.h"
#include "platform/behaviour_tree/Root.h"
#include "platform/behaviour_tree/Service.h"
#include "platform/behaviour_tree/Wait.h"
