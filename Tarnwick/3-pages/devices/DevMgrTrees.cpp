#include "devices/DevMgrTrees.h"

#include "devices/Device.h"
#include "devices/TreeCtrlTarget.h"
#include "shell/AppMessages.h"

namespace {

ITreeTarget::Item Handle(QTreeWidgetItem* item) { return reinterpret_cast<ITreeTarget::Item>(item); }

QTreeWidgetItem* FindIn(QTreeWidgetItem* item, const void* object) {
  if (const DeviceTreeNode* n = DeviceNodeOf(item); n && n->object == object) return item;
  for (int i = 0; i < item->childCount(); ++i)
    if (QTreeWidgetItem* found = FindIn(item->child(i), object)) return found;
  return nullptr;
}

}  // namespace

CDevMgrTrees::CDevMgrTrees(CDevMgrModel& model, QTreeWidget* deviceTree, QTreeWidget* groupTree)
    : m_model(model), m_deviceTree(deviceTree), m_groupTree(groupTree) {}

void CDevMgrTrees::RegisterDeviceTree(QTreeWidget* tree) {
  if (tree) m_deviceTrees.emplace_back(tree);
}

void CDevMgrTrees::RegisterGroupTree(QTreeWidget* tree) {
  if (tree) m_groupTrees.emplace_back(tree);
}

void CDevMgrTrees::BuildDeviceTree(QTreeWidget* tree) {
  if (!tree) return;
  if (tree == m_deviceTree) m_ownBuilt = true;
  CTreeCtrlTarget target(tree);
  m_model.BuildDeviceTree(target, tree == m_deviceTree);
}

void CDevMgrTrees::FillOwnDeviceTree() {
  if (!m_ownBuilt) BuildDeviceTree(m_deviceTree);
}

void CDevMgrTrees::RebuildGroupTree(QTreeWidget* tree) {
  if (!tree) return;
  CTreeCtrlTarget target(tree);
  m_model.RebuildGroupTree(target);
}

void CDevMgrTrees::ClearAll() {
  for (const auto& t : m_deviceTrees)
    if (t) t->clear();
  for (const auto& t : m_groupTrees)
    if (t) t->clear();
  m_deviceTree->clear();
  m_groupTree->clear();
  m_ownBuilt = false;
}

QTreeWidgetItem* CDevMgrTrees::FindDeviceItem(QTreeWidget* tree, const DeviceTreeNode* node) {
  if (!tree || !node || !node->object) return nullptr;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (QTreeWidgetItem* found = FindIn(tree->topLevelItem(i), node->object)) return found;
  return nullptr;
}

QTreeWidgetItem* CDevMgrTrees::FindGroupItem(const GroupTreeNode* node) const {
  if (!node) return nullptr;
  for (int g = 0; g < m_groupTree->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = m_groupTree->topLevelItem(g);
    if (GroupNodeOf(group) == node) return group;
    for (int m = 0; m < group->childCount(); ++m)
      if (GroupNodeOf(group->child(m)) == node) return group->child(m);
  }
  return nullptr;
}

// ---- the page's own device tree

void CDevMgrTrees::InsertDeviceTreeItem(DeviceTreeNode* node, const DeviceTreeNode* region) {
  QTreeWidget* tree = OwnDeviceTree();
  if (!tree) return;
  QTreeWidgetItem* parent = FindDeviceItem(tree, region);
  CTreeCtrlTarget target(tree);
  m_model.InsertDeviceTreeItem(target, Handle(parent), node);
  if (node && node->Region() && tree->topLevelItemCount()) tree->topLevelItem(0)->setExpanded(true);
}

void CDevMgrTrees::DeleteDeviceTreeItem(const DeviceTreeNode* node) { delete FindDeviceItem(OwnDeviceTree(), node); }

void CDevMgrTrees::SetDeviceItemText(const DeviceTreeNode* node, const std::u16string& text) {
  if (QTreeWidgetItem* item = FindDeviceItem(OwnDeviceTree(), node)) item->setText(0, QString::fromStdU16String(text));
}

void CDevMgrTrees::RemakeChannelItems(QTreeWidget* tree, QTreeWidgetItem* device, const DeviceTreeNode* node) {
  qDeleteAll(device->takeChildren());
  CTreeCtrlTarget target(tree);
  CDevMgrModel::InsertChannelItems(target, Handle(device), node->Device()->GetDevInfo().GetChnNum());
}

void CDevMgrTrees::RebuildChannelItems(const DeviceTreeNode* node) {
  if (!node || node->type != DeviceTreeNode::kDevice) return;
  if (QTreeWidgetItem* item = FindDeviceItem(OwnDeviceTree(), node)) RemakeChannelItems(m_deviceTree, item, node);
}

// ---- other pages' device trees

// The other pages' trees are alike: the first is built from the nodes, the others take copies
// of its items (the same texts, images and nodes), which is quicker than building each again.
void CDevMgrTrees::RefreshRegisteredDeviceTrees() {
  QTreeWidget* first = nullptr;
  for (const QPointer<QTreeWidget>& t : m_deviceTrees) {
    if (!t) continue;
    if (!first) {
      BuildDeviceTree(first = t.data());
      continue;
    }
    CTreeCtrlTarget target(t.data());
    target.Reset();
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < first->topLevelItemCount(); ++i) items.push_back(first->topLevelItem(i)->clone());
    t->addTopLevelItems(items);
    if (QTreeWidgetItem* root = t->topLevelItem(0)) root->setExpanded(true);
  }
  // The live page marks what its channels do on the items it now has.
  if (m_previewWindow) plat::sendMessage(m_previewWindow, WM_REFRESH_TREE, 0, 0);
}

// Stream-media servers are in no other page's tree.
void CDevMgrTrees::UpdateRegisteredTrees(const DeviceTreeNode* node) {
  if (!node || !node->object || node->type == DeviceTreeNode::kStreamServer) return;
  for (const QPointer<QTreeWidget>& t : m_deviceTrees) {
    QTreeWidgetItem* item = FindDeviceItem(t.data(), node);
    if (!item) continue;
    if (const CRegionInfo* region = node->Region()) {
      item->setText(0, QString::fromStdU16String(region->Name));
    } else if (node->type == DeviceTreeNode::kDevice) {
      item->setText(0, QString::fromStdU16String(node->Device()->GetDevInfo().GetName()));
      RemakeChannelItems(t.data(), item, node);
    }
  }
}

// ---- the page's own group tree

void CDevMgrTrees::InsertGroupTreeItem(GroupTreeNode* node, const GroupTreeNode* group) {
  QTreeWidgetItem* parent = group ? FindGroupItem(group) : nullptr;
  if (group && !parent) return;
  CTreeCtrlTarget target(m_groupTree);
  CDevMgrModel::InsertGroupTreeItem(target, Handle(parent), node);
}

void CDevMgrTrees::DeleteGroupTreeItem(const GroupTreeNode* node) { delete FindGroupItem(node); }

void CDevMgrTrees::SetGroupItemText(const GroupTreeNode* node, const std::u16string& text) {
  if (QTreeWidgetItem* item = FindGroupItem(node)) item->setText(0, QString::fromStdU16String(text));
}

void CDevMgrTrees::ExpandGroupItem(const GroupTreeNode* group) {
  if (QTreeWidgetItem* item = FindGroupItem(group)) item->setExpanded(true);
}

GroupTreeNode* CDevMgrTrees::NeighbourGroup(const GroupTreeNode* group, int direction) const {
  QTreeWidgetItem* item = FindGroupItem(group);
  if (!item || item->parent()) return nullptr;
  const int at = m_groupTree->indexOfTopLevelItem(item) + direction;
  return at >= 0 && at < m_groupTree->topLevelItemCount() ? GroupNodeOf(m_groupTree->topLevelItem(at)) : nullptr;
}

void CDevMgrTrees::RefreshRegisteredGroupTrees() {
  for (const QPointer<QTreeWidget>& t : m_groupTrees) RebuildGroupTree(t.data());
}
