#pragma once

class AppView;
class ProviderContainer;

// Installs the navigation of a new application scope in its app view: the router with the page
// of every route, the signed-in member's language, and the first navigation to "/".
void installAppNavigation(ProviderContainer& container, AppView& view);
