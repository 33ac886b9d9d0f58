/*
 * Holds one program-wide copy of the services, which setNodeServices overwrites and nodeServices
 * hands out by reference.
 */
#include "engine/scene/NodeServices.h"

#include <cassert>

namespace engine {
namespace {

NodeServices& servicesSlot() {
    static NodeServices services;
    return services;
}

}  // namespace

void setNodeServices(const NodeServices& services) {
    servicesSlot() = services;
}

const NodeServices& nodeServices() {
    const NodeServices& services = servicesSlot();
    // The renderer and texture cache are not checked here, so nodes can run without drawing.
    assert(services.scheduler && services.actions && services.listeners &&
           "no node services: create the Controller (or hand them in) before making nodes");
    return services;
}

}  // namespace engine
