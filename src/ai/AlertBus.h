#pragma once
// The enemies' alert bus: dispatchers raise messages, listeners subscribe to the
// dispatchers they list. It only carries messages; what a receiver does is its own affair.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "framework/events/Callback.h"
#include "framework/events/Multicast.h"

namespace Velqo::Framework::AI::Alert {

class IAlertMessage {
public:
    virtual ~IAlertMessage() = default;
};

class AlertMessage_NeedBackup : public IAlertMessage {};

class AlertMessage_EnemySpotted : public IAlertMessage {
public:
    engine::Ref<engine::Transform> EnemyLocation;
};

class AlertDispatcher;
using AlertHandler = Events::Callback<AlertDispatcher*, const IAlertMessage&>;

class AlertDispatcher : public engine::Component {
public:
    Events::Multicast<AlertDispatcher*, const IAlertMessage&> OnDispatchAlert;

    void DispatchAlert(const IAlertMessage& message) { OnDispatchAlert.Invoke(this, message); }
};

class AlertListener : public engine::Component {
public:
    std::vector<engine::Ref<AlertDispatcher>> AlertDispatchers;
    AlertHandler AlertReceived;
    int currentDispatcherListSize = 0;

    void OnEnable() override;
    void OnDisable() override;
    // Dispatchers added to the list later are picked up one per frame.
    void Update() override;

private:
    void Subscribe(AlertDispatcher* dispatcher);

    // The handler as subscribed, so a later change of AlertReceived still unsubscribes it.
    AlertHandler subscribed_;
    std::vector<engine::Ref<AlertDispatcher>> subscribedTo_;
};

} // namespace Velqo::Framework::AI::Alert
