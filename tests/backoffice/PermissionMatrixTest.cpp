/*
 * Exercises the permission matrix of the role editor: single permissions are switched, and each
 * group's three-state box is derived from its rows. The steps of a test build on each other, so
 * their order matters.
 */
#include "backoffice/PermissionMatrix.h"

#include <gtest/gtest.h>

TEST(PermissionMatrixTest, GroupBoxesFollowTheirRowsAndToggleWholeGroups)
{
    PermissionMatrix matrix(allPermissions());
    for (PermissionGroup group : allPermissionGroups())
        EXPECT_EQ(matrix.groupState(group), GroupCheckState::checked);

    // One cleared row makes its own group partial and leaves the ticket group untouched.
    matrix.setSelected(Permission::paymentRefund, false);
    EXPECT_EQ(matrix.groupState(PermissionGroup::payment), GroupCheckState::partial);
    EXPECT_EQ(matrix.groupState(PermissionGroup::ticket), GroupCheckState::checked);

    // A half-ticked box clears the group; tapped again it ticks the whole group.
    matrix.toggleGroup(PermissionGroup::payment);
    EXPECT_EQ(matrix.groupState(PermissionGroup::payment), GroupCheckState::unchecked);
    EXPECT_FALSE(matrix.isSelected(Permission::paymentTake));
    matrix.toggleGroup(PermissionGroup::payment);
    EXPECT_EQ(matrix.groupState(PermissionGroup::payment), GroupCheckState::checked);
    EXPECT_TRUE(matrix.isSelected(Permission::paymentRefund));

    matrix.toggleGroup(PermissionGroup::ticket);
    // Payment is complete again by now, so the nine ticket permissions are all that is missing.
    EXPECT_EQ(matrix.selected().size(), allPermissions().size() - 9);
}

TEST(PermissionMatrixTest, SelectionComesBackInDeclarationOrder)
{
    // Given in reverse of the expected order, so neither insertion order nor the later itemVoid
    // can explain the result.
    PermissionMatrix matrix({Permission::adminUsers, Permission::ticketOpen});
    matrix.setSelected(Permission::itemVoid, true);
    EXPECT_EQ(matrix.selected(),
              (QList<Permission>{Permission::ticketOpen, Permission::itemVoid, Permission::adminUsers}));
    // A matrix built without arguments has nothing selected.
    EXPECT_EQ(PermissionMatrix().groupState(PermissionGroup::admin), GroupCheckState::unchecked);
}
